#pragma once

#include "Platform/AppKit/MenuItem.hpp"
#include "QRVKKeyboard/Keyboard/KeyShortcut.hpp"

#include <memory>
#include <optional>
#include <string>

namespace QRVKUI {

// One menu entry (title, shortcut, state) that keeps a menu item in step with it. A title beginning
// with "-" makes the item a separator. Copies share the same menu item until one replaces it.
class MenuAction {
public:
    MenuAction(
        std::string title, std::optional<QRVKKeyboard::KeyShortcut> keyShortcut, platform::ControlStateValue state);

    const std::string& title() const { return m_title; }
    // A title beginning with "-" replaces the item with a separator; another title on a separator
    // makes an ordinary item again, with the shortcut and state.
    void setTitle(std::string title);
    const std::optional<QRVKKeyboard::KeyShortcut>& keyShortcut() const { return m_keyShortcut; }
    void setKeyShortcut(std::optional<QRVKKeyboard::KeyShortcut> shortcut);
    platform::ControlStateValue state() const { return m_state; }
    void setState(platform::ControlStateValue state);
    const std::shared_ptr<platform::MenuItem>& menuItem() const { return m_menuItem; }

private:
    void applyShortcut();

    std::string m_title;
    std::optional<QRVKKeyboard::KeyShortcut> m_keyShortcut;
    platform::ControlStateValue m_state;
    std::shared_ptr<platform::MenuItem> m_menuItem;
};

} // namespace QRVKUI
