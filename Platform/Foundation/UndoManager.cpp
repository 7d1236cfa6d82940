/*
 * Keeps three stacks of groups: finished undo groups, finished redo groups, and groups still open.
 * A registration goes into the innermost open group; outside any group it forms a group of its
 * own, filed on the stack that the running playback chooses. Playback pops a group, runs its
 * operations newest first inside a fresh open group, and files whatever they register on the
 * opposite stack. After each push, trim caps both finished stacks by dropping their oldest groups.
 */
#include "Platform/Foundation/UndoManager.hpp"

#include <algorithm>

namespace platform {

UndoManager::UndoManager() = default;
UndoManager::~UndoManager() = default;

std::vector<UndoManager::Group>& UndoManager::stackForRegistration()
{
    // While undoing, what the operations register redoes the change, so it belongs on the redo
    // stack; while redoing or in normal use it goes to the undo stack.
    return m_undoing ? m_redo : m_undo;
}

void UndoManager::registerOperation(const void* target, std::function<void()> operation)
{
    // An empty std::function is dropped just like any registration made while disabled.
    if (m_disabled > 0 || !operation)
        return;
    if (!m_open.empty()) {
        m_open.back().operations.push_back({ target, std::move(operation) });
        return;
    }
    // Outside a group each registration is an action of its own; a new change outside undo and
    // redo makes what was undone unreachable.
    if (!m_undoing && !m_redoing)
        m_redo.clear();
    stackForRegistration().push_back(Group { {}, { { target, std::move(operation) } } });
    trim();
}

void UndoManager::setActionName(const std::string& name)
{
    if (!m_open.empty()) {
        m_open.back().name = name;
        return;
    }
    auto& stack = stackForRegistration();
    if (!stack.empty())
        stack.back().name = name;
}

std::string UndoManager::undoActionName() const
{
    return m_undo.empty() ? std::string() : m_undo.back().name;
}

std::string UndoManager::redoActionName() const
{
    return m_redo.empty() ? std::string() : m_redo.back().name;
}

std::string UndoManager::undoMenuItemTitle() const
{
    const auto name = undoActionName();
    return name.empty() ? "Undo" : "Undo " + name;
}

std::string UndoManager::redoMenuItemTitle() const
{
    const auto name = redoActionName();
    return name.empty() ? "Redo" : "Redo " + name;
}

void UndoManager::beginUndoGrouping()
{
    m_open.push_back({});
}

void UndoManager::endUndoGrouping()
{
    if (m_open.empty())
        return;
    Group group = std::move(m_open.back());
    m_open.pop_back();
    if (!m_open.empty()) {
        // A nested group joins its parent, which keeps its own name unless it has none.
        auto& parent = m_open.back();
        if (parent.name.empty())
            parent.name = group.name;
        for (auto& op : group.operations)
            parent.operations.push_back(std::move(op));
        return;
    }
    // An empty top-level group changes neither stack, so it also leaves the redo stack intact.
    if (group.operations.empty())
        return;
    if (!m_undoing && !m_redoing)
        m_redo.clear();
    stackForRegistration().push_back(std::move(group));
    trim();
}

void UndoManager::playBack(std::vector<Group>& from, bool undoing)
{
    // Open groups close from the innermost out, and a non-empty top-level group lands on the undo
    // stack, so an undo then plays back the group just closed.
    while (!m_open.empty())
        endUndoGrouping();
    if (from.empty())
        return;
    Group group = std::move(from.back());
    from.pop_back();
    // The operations run inside a group that collects what they register, under the same name.
    (undoing ? m_undoing : m_redoing) = true;
    m_open.push_back({ group.name, {} });
    // Running newest first reverses the order in which the changes were recorded.
    for (auto it = group.operations.rbegin(); it != group.operations.rend(); ++it)
        it->run();
    Group inverse = std::move(m_open.back());
    m_open.pop_back();
    auto& to = undoing ? m_redo : m_undo;
    // A playback that registers nothing leaves nothing on the opposite stack.
    if (!inverse.operations.empty())
        to.push_back(std::move(inverse));
    (undoing ? m_undoing : m_redoing) = false;
    trim();
}

void UndoManager::undo()
{
    // An undo or redo called from an operation that is already playing back is ignored.
    if (m_undoing || m_redoing)
        return;
    playBack(m_undo, true);
}

void UndoManager::redo()
{
    if (m_undoing || m_redoing)
        return;
    playBack(m_redo, false);
}

void UndoManager::enableUndoRegistration()
{
    // Surplus enables never push the count below zero.
    if (m_disabled > 0)
        --m_disabled;
}

void UndoManager::setLevelsOfUndo(std::size_t levels)
{
    m_levels = levels;
    trim();
}

void UndoManager::trim()
{
    if (m_levels == 0)
        return;
    // The oldest groups sit at the front: with 3 levels and 5 groups, the first 2 are erased.
    for (auto* stack : { &m_undo, &m_redo })
        if (stack->size() > m_levels)
            stack->erase(stack->begin(), stack->begin() + std::ptrdiff_t(stack->size() - m_levels));
}

void UndoManager::removeAllActions()
{
    m_undo.clear();
    m_redo.clear();
    // Open groups go too, so a later endUndoGrouping finds nothing to close.
    m_open.clear();
}

void UndoManager::removeAllActionsWithTarget(const void* target)
{
    for (auto* stack : { &m_undo, &m_redo, &m_open }) {
        for (auto& group : *stack)
            std::erase_if(group.operations, [target](const Operation& op) { return op.target == target; });
        // Open groups stay even when emptied, because each pending endUndoGrouping still pops one.
        if (stack != &m_open)
            std::erase_if(*stack, [](const Group& g) { return g.operations.empty(); });
    }
}

} // namespace platform
