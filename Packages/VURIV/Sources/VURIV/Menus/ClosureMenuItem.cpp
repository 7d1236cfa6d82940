/*
 * Adds a self-targeted callback to a state menu item: the factories build it through the
 * designated constructor, point its target at itself and store the callback. Choosing the item
 * sends closureAction to itself, and performAction routes that to the callback while passing other
 * selectors to the base class. The key equivalent and modifier mask are derived from the stored
 * shortcut whenever the shortcut or the shift preference changes.
 */
#include "VURIV/Menus/ClosureMenuItem.hpp"

#include "VURIV/Menus/ClosureMenu.hpp"

#include "Platform/AppKit/Coder.hpp"

namespace VURIV {

using namespace platform;
using QRVKKeyboard::KeyModifiers;
using QRVKKeyboard::KeyShortcut;
using QRVKKeyboard::Keyboard::Key;

std::shared_ptr<ClosureMenuItem> ClosureMenuItem::make(
    std::string title, std::string action, std::optional<KeyShortcut> keyShortcut, bool preferShiftAlternate)
{
    return makeDesignated<ClosureMenuItem>(
        std::move(title), std::move(action), std::move(keyShortcut), preferShiftAlternate);
}

std::shared_ptr<ClosureMenuItem> ClosureMenuItem::make(
    std::string title, std::string action, Key key, std::optional<KeyModifiers> modifiers, bool preferShiftAlternate)
{
    // Absent modifiers become an empty modifier set.
    return make(std::move(title), std::move(action), KeyShortcut(key, modifiers.value_or(KeyModifiers {}), true),
        preferShiftAlternate);
}

std::shared_ptr<ClosureMenuItem> ClosureMenuItem::make(
    std::string title, std::optional<KeyShortcut> keyShortcut, bool preferShiftAlternate, Closure closure)
{
    // The action is set to closureAction explicitly, and the callback is stored only after the
    // item already targets itself.
    auto item = make(std::move(title), closureAction, std::move(keyShortcut), preferShiftAlternate);
    item->m_actionClosure = std::move(closure);
    return item;
}

std::shared_ptr<ClosureMenuItem> ClosureMenuItem::make(std::string title, std::optional<Key> key,
    std::optional<KeyModifiers> modifiers, bool preferShiftAlternate, Closure closure)
{
    std::optional<KeyShortcut> shortcut;
    if (key)
        shortcut = KeyShortcut(*key, modifiers.value_or(KeyModifiers {}), true);
    return make(std::move(title), std::move(shortcut), preferShiftAlternate, std::move(closure));
}

ClosureMenuItem::ClosureMenuItem(std::string title, std::string action, std::string keyEquivalent)
    : StateMenuItem(std::move(title), std::move(action), std::move(keyEquivalent))
{
}

ClosureMenuItem::ClosureMenuItem(const Coder& coder)
    : StateMenuItem(coder)
{
}

ClosureMenuItem::ClosureMenuItem(Designated, std::string title, std::string action,
    std::optional<KeyShortcut> keyShortcut, bool preferShiftAlternate)
    : StateMenuItem(std::move(title), action.empty() ? std::string(closureAction) : std::move(action), "")
    , m_preferShiftAlternate(preferShiftAlternate)
    , m_keyShortcut(std::move(keyShortcut))
{
    updateKeyShortcut();
}

void ClosureMenuItem::setPreferShiftAlternate(bool prefer)
{
    m_preferShiftAlternate = prefer;
    updateKeyShortcut();
}

void ClosureMenuItem::setKeyShortcut(std::optional<KeyShortcut> shortcut)
{
    m_keyShortcut = std::move(shortcut);
    updateKeyShortcut();
}

// Without a shortcut both the key equivalent and the mask are cleared. Otherwise the shortcut
// chooses the character and flags, using its shifted character when the preference is set.
void ClosureMenuItem::updateKeyShortcut()
{
    if (!m_keyShortcut) {
        setKeyEquivalent("");
        setKeyEquivalentModifierMask({});
        return;
    }
    auto [keyEquivalent, flags] = m_keyShortcut->keyEquivalentAndFlags(m_preferShiftAlternate);
    setKeyEquivalent(std::move(keyEquivalent));
    setKeyEquivalentModifierMask(flags);
}

void ClosureMenuItem::invokeClosure(const std::shared_ptr<ActionSender>&)
{
    // A copy, so a callback that replaces or drops itself runs to its end.
    if (auto closure = m_actionClosure)
        closure();
}

std::shared_ptr<MenuItem> ClosureMenuItem::copy() const
{
    // make always builds a ClosureMenuItem, so the copy is never of a subclass type.
    auto item = make(title(), closureAction, m_keyShortcut, m_preferShiftAlternate);
    // Captures the callback by value, so a later setActionClosure or dispose on this item does not
    // affect the copy.
    item->m_actionClosure = [closure = m_actionClosure] {
        if (closure)
            closure();
    };
    // Overrides closureAction with this item's action; a disposed item's empty action is carried
    // over too.
    item->setAction(action());
    return item;
}

// The closure submenu is disposed recursively through ClosureMenu::dispose. A submenu of any other
// type keeps its items.
void ClosureMenuItem::dispose()
{
    m_actionClosure = nullptr;
    setTarget(nullptr);
    setAction("");
    if (auto closureMenu = std::dynamic_pointer_cast<ClosureMenu>(submenu()))
        closureMenu->dispose();
}

bool ClosureMenuItem::respondsToAction(const std::string& selector) const
{
    return selector == closureAction || StateMenuItem::respondsToAction(selector);
}

bool ClosureMenuItem::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    // Only closureAction runs the callback and reports handled; every other selector is decided by
    // the base item.
    if (selector != closureAction)
        return StateMenuItem::performAction(selector, sender);
    invokeClosure(sender);
    return true;
}

} // namespace VURIV
