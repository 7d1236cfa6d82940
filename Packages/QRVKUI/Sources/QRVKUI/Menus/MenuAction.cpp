#include "QRVKUI/Menus/MenuAction.hpp"

namespace QRVKUI {

namespace {
    bool isSeparatorTitle(const std::string& title)
    {
        return !title.empty() && title.front() == '-';
    }
} // namespace

MenuAction::MenuAction(
    std::string title, std::optional<QRVKKeyboard::KeyShortcut> keyShortcut, platform::ControlStateValue state)
    : m_title(std::move(title))
    , m_keyShortcut(std::move(keyShortcut))
    , m_state(state)
    , m_menuItem(platform::MenuItem::make())
{
    if (isSeparatorTitle(m_title))
        m_menuItem = platform::MenuItem::separatorItem();
    else
        m_menuItem->setTitle(m_title);
    applyShortcut();
    m_menuItem->setState(m_state);
}

void MenuAction::setTitle(std::string title)
{
    m_title = std::move(title);
    if (isSeparatorTitle(m_title)) {
        m_menuItem = platform::MenuItem::separatorItem();
        return;
    }
    if (m_menuItem->isSeparatorItem()) {
        // A separator cannot carry a title: an ordinary item takes its place.
        m_menuItem = platform::MenuItem::make();
        applyShortcut();
        m_menuItem->setState(m_state);
    }
    m_menuItem->setTitle(m_title);
}

void MenuAction::setKeyShortcut(std::optional<QRVKKeyboard::KeyShortcut> shortcut)
{
    m_keyShortcut = std::move(shortcut);
    applyShortcut();
}

void MenuAction::setState(platform::ControlStateValue state)
{
    m_state = state;
    m_menuItem->setState(state);
}

void MenuAction::applyShortcut()
{
    // The key equivalent is what the key types ("\r", "\x1b", the function-key character), so the
    // shortcut fires; the display glyph is for texts only.
    if (m_keyShortcut) {
        m_menuItem->setKeyEquivalent(QRVKKeyboard::Keyboard::keyEquivalent(m_keyShortcut->key));
        m_menuItem->setKeyEquivalentModifierMask(m_keyShortcut->modifiers.flags());
    } else {
        m_menuItem->setKeyEquivalent("");
        m_menuItem->setKeyEquivalentModifierMask({});
    }
}

} // namespace QRVKUI
