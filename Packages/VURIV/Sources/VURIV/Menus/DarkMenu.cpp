/*
 * Overrides the menu's appearance read and write so that, while m_allowAppearanceChanges is false,
 * reads give the shared dark appearance and writes are ignored. Once the flag is true, every call
 * passes straight to Menu.
 */
#include "VURIV/Menus/DarkMenu.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

namespace VURIV {

using namespace platform;

DarkMenu::DarkMenu(std::string title)
    : Menu(std::move(title))
{
}

DarkMenu::DarkMenu(const Coder& coder)
    : Menu(coder.decodeString("title").value_or(""))
{
}

std::shared_ptr<DarkMenu> DarkMenu::make(std::string title)
{
    return std::make_shared<DarkMenu>(std::move(title));
}

std::shared_ptr<Appearance> DarkMenu::appearance() const
{
    if (!m_allowAppearanceChanges)
        return QRVKUtils::darkAppearance();
    return Menu::appearance();
}

void DarkMenu::setAppearance(std::shared_ptr<Appearance> appearance)
{
    if (m_allowAppearanceChanges)
        Menu::setAppearance(std::move(appearance));
}

std::shared_ptr<Appearance> DarkMenu::effectiveAppearance() const
{
    // Unlike appearance(), this falls back to the inherited effective appearance when no dark
    // appearance exists. The result is therefore null only when Menu's own is null.
    if (!m_allowAppearanceChanges)
        if (auto& dark = QRVKUtils::darkAppearance())
            return dark;
    return Menu::effectiveAppearance();
}

} // namespace VURIV
