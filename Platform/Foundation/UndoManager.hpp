#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Records the operations that undo a change, grouped into named actions, and plays them back.
// While undoing, registered operations go to the redo stack, and while redoing to the undo stack,
// as the platform's undo manager does. Each event-loop turn is not a group of its own here:
// callers group with beginUndoGrouping/endUndoGrouping, or every registration outside a group
// forms its own group. Main thread only.
class UndoManager {
public:
    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Registers an operation that undoes a change of `target`; it runs with the target while the
    // target lives, and does nothing once the target has gone.
    template <class T> void registerUndo(const std::shared_ptr<T>& target, std::function<void(T&)> handler)
    {
        std::weak_ptr<T> weak = target;
        registerOperation(target.get(), [weak, handler = std::move(handler)] {
            if (auto strong = weak.lock())
                handler(*strong);
        });
    }
    // An operation without a target.
    void registerOperation(const void* target, std::function<void()> operation);

    // The name of the innermost open group, or of the last group closed.
    void setActionName(const std::string& name);
    std::string undoActionName() const;
    std::string redoActionName() const;
    // "Undo <name>" / "Redo <name>", or plain "Undo" / "Redo" without a name.
    std::string undoMenuItemTitle() const;
    std::string redoMenuItemTitle() const;

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return int(m_open.size()); }

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }
    // Runs the last group's operations, newest first; its own registrations become a redo group
    // with the same name. Closes an open top-level group first.
    void undo();
    void redo();

    // Registrations are dropped while disabled (counted: each disable needs one enable).
    void disableUndoRegistration() { ++m_disabled; }
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disabled == 0; }

    // How many groups the undo stack keeps; 0 means no limit.
    std::size_t levelsOfUndo() const { return m_levels; }
    void setLevelsOfUndo(std::size_t levels);

    void removeAllActions();
    // Drops every operation registered for the target.
    void removeAllActionsWithTarget(const void* target);

private:
    struct Operation {
        const void* target;
        std::function<void()> run;
    };
    struct Group {
        std::string name;
        std::vector<Operation> operations;
    };

    std::vector<Group>& stackForRegistration();
    void trim();
    void playBack(std::vector<Group>& from, bool undoing);

    std::vector<Group> m_undo;
    std::vector<Group> m_redo;
    std::vector<Group> m_open;
    bool m_undoing = false;
    bool m_redoing = false;
    int m_disabled = 0;
    std::size_t m_levels = 0;
};

} // namespace platform
