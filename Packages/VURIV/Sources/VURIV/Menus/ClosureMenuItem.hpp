#pragma once

#include "VURIV/Menus/StateMenuItem.hpp"

#include "QRVKKeyboard/Keyboard/KeyShortcut.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace VURIV {

// A state menu item that runs a stored callback when chosen and is its own target (held weakly by
// the platform, so there is no cycle). Its key equivalent comes from a key shortcut of the keyboard
// model, optionally typed with the key's shifted character. The owner releases the callback (and
// whatever it captures) with dispose() before letting the menu go. Main thread only.
class ClosureMenuItem : public StateMenuItem {
public:
    using Closure = std::function<void()>;
    // The selector the item answers and sends to itself.
    static constexpr const char* closureAction = "action:";

    // The designated form; an empty action means "action:". Targets itself.
    static std::shared_ptr<ClosureMenuItem> make(std::string title, std::string action,
        std::optional<QRVKKeyboard::KeyShortcut> keyShortcut, bool preferShiftAlternate);
    // A shortcut of the key with exactly these modifiers (none when absent).
    static std::shared_ptr<ClosureMenuItem> make(std::string title, std::string action, QRVKKeyboard::Keyboard::Key key,
        std::optional<QRVKKeyboard::KeyModifiers> modifiers, bool preferShiftAlternate);
    // Runs `closure` when chosen.
    static std::shared_ptr<ClosureMenuItem> make(std::string title,
        std::optional<QRVKKeyboard::KeyShortcut> keyShortcut, bool preferShiftAlternate, Closure closure);
    // Without a key the item has no shortcut and the modifiers are ignored.
    static std::shared_ptr<ClosureMenuItem> make(std::string title, std::optional<QRVKKeyboard::Keyboard::Key> key,
        std::optional<QRVKKeyboard::KeyModifiers> modifiers, bool preferShiftAlternate, Closure closure);

    // The plain forms: no target, no shortcut applied.
    ClosureMenuItem(std::string title, std::string action, std::string keyEquivalent);
    explicit ClosureMenuItem(const platform::Coder& coder);

    // Reached only through the factories above (and those of subclasses).
    struct Designated { };
    ClosureMenuItem(Designated, std::string title, std::string action,
        std::optional<QRVKKeyboard::KeyShortcut> keyShortcut, bool preferShiftAlternate);

    std::string className() const override { return "VURIV.ClosureMenuItem"; }

    const Closure& actionClosure() const { return m_actionClosure; }
    void setActionClosure(Closure closure) { m_actionClosure = std::move(closure); }
    bool preferShiftAlternate() const { return m_preferShiftAlternate; }
    void setPreferShiftAlternate(bool prefer);
    const std::optional<QRVKKeyboard::KeyShortcut>& keyShortcut() const { return m_keyShortcut; }
    void setKeyShortcut(std::optional<QRVKKeyboard::KeyShortcut> shortcut);

    // Writes the key equivalent and its modifier mask from the shortcut (empty without one).
    virtual void updateKeyShortcut();
    // Runs the callback when there is one; the sender is not passed on.
    void invokeClosure(const std::shared_ptr<platform::ActionSender>& sender);

    // Always a plain closure item (never of a subclass): same title, shortcut, preference and
    // action, targeting itself, with a callback that runs this item's callback as it stands now
    // (or nothing). State, image, tag and payloads start afresh.
    std::shared_ptr<platform::MenuItem> copy() const override;

    // Drops the callback, the target and the action, then disposes a closure submenu.
    virtual void dispose();

    using MenuItem::performAction;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

protected:
    // The designated construction for T, then the item targets itself.
    template <class T, class... Args> static std::shared_ptr<T> makeDesignated(Args&&... args)
    {
        auto item = std::make_shared<T>(Designated {}, std::forward<Args>(args)...);
        item->setTarget(item);
        return item;
    }

private:
    Closure m_actionClosure;
    bool m_preferShiftAlternate = false;
    std::optional<QRVKKeyboard::KeyShortcut> m_keyShortcut;
};

} // namespace VURIV
