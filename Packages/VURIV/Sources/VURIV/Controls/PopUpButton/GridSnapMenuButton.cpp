/*
 * Offers the ruler's snap types as a fixed menu whose item titles are their raw values, and that
 * title is the only link back to a type. snapType parses the title of the first item that is on.
 * setSnapType finds an item by title and sends it through menuAction, as a user's choice would.
 * menuAction lets the base update the selection, then logs the type, tells the owner and remembers
 * the last type other than none. The private Token limits construction to make and decode, which
 * build the menu only after the button is shared.
 */
#include "VURIV/Controls/PopUpButton/GridSnapMenuButton.hpp"

#include "VURIV/Menus/DarkMenu.hpp"
#include "VURIV/Menus/StateMenuItem.hpp"

#include "QRVKUtils/Logging/Log.hpp"

namespace VURIV {

using namespace platform;

namespace {

    // Names a snap type for the debug log; values outside the enum log as none.
    const char* caseName(MUVTime::RulerSnapType type)
    {
        switch (type) {
        case MUVTime::RulerSnapType::none:
            return "none";
        case MUVTime::RulerSnapType::bar:
            return "bar";
        case MUVTime::RulerSnapType::beat:
            return "beat";
        case MUVTime::RulerSnapType::subdivision:
            return "subdivision";
        case MUVTime::RulerSnapType::frame:
            return "frame";
        case MUVTime::RulerSnapType::magnetic:
            return "magnetic";
        }
        return "none";
    }

} // namespace

std::shared_ptr<GridSnapMenuButton> GridSnapMenuButton::make(const Rect& frame)
{
    auto button = std::make_shared<GridSnapMenuButton>(Token(), frame);
    button->buildMenu();
    return button;
}

std::shared_ptr<GridSnapMenuButton> GridSnapMenuButton::decode(const Coder& coder)
{
    auto button = std::make_shared<GridSnapMenuButton>(Token(), coder);
    button->buildMenu();
    return button;
}

GridSnapMenuButton::GridSnapMenuButton(Token, const Rect& frame)
    : PopUpMenuButton(frame)
{
}

GridSnapMenuButton::GridSnapMenuButton(Token, const Coder& coder)
    : PopUpMenuButton(coder)
{
}

void GridSnapMenuButton::buildMenu()
{
    auto menu = DarkMenu::make("Snap");
    auto item
        = [](MUVTime::RulerSnapType type) { return std::make_shared<StateMenuItem>(MUVTime::rawValue(type), "", ""); };
    auto dontSnap = item(SnapType::none);
    menu->addItem(dontSnap);
    // Don't Snap is chosen first, before any handler is set, so nobody is told of it.
    menuAction(dontSnap);
    menu->addItem(MenuItem::separatorItem());
    menu->addItem(item(SnapType::magnetic));
    menu->addItem(MenuItem::separatorItem());
    // The items run from the finest to the coarsest grid, after Don't Snap and magnetic, each in
    // its own section.
    for (auto type : { SnapType::frame, SnapType::subdivision, SnapType::beat, SnapType::bar })
        menu->addItem(item(type));
    setup(menu, true, true);
    setDefaultValue(MUVTime::rawValue(SnapType::none));
}

GridSnapMenuButton::SnapType GridSnapMenuButton::snapType() const
{
    if (!menu())
        return SnapType::none;
    for (auto& item : menu()->items())
        if (item->state() == ControlStateValue::on)
            return MUVTime::rulerSnapTypeFromRawValue(item->title()).value_or(SnapType::none);
    return SnapType::none;
}

void GridSnapMenuButton::setSnapType(SnapType type)
{
    if (!menu())
        return;
    const auto title = MUVTime::rawValue(type);
    const auto items = menu()->items();
    for (auto& item : items) {
        if (item->title() != title)
            continue;
        // Choosing an item that is already on is skipped, so its handler does not fire twice. An
        // unmatched type changes nothing.
        if (item->state() != ControlStateValue::on)
            menuAction(item);
        return;
    }
}

void GridSnapMenuButton::toggle()
{
    // For example, with beat on this switches to none, and the next call restores beat from
    // m_lastActiveSnapType.
    setSnapType(snapType() == SnapType::none ? m_lastActiveSnapType : SnapType::none);
}

void GridSnapMenuButton::menuAction(const std::shared_ptr<MenuItem>& item)
{
    PopUpMenuButton::menuAction(item);
    // A null item or a title that is not a snap type still reaches the base class, but it is
    // neither logged nor reported.
    auto type = item ? MUVTime::rulerSnapTypeFromRawValue(item->title()) : std::nullopt;
    if (!type)
        return;
    QRVKUtils::Log::debug(caseName(*type));
    if (auto handler = m_eventHandler)
        handler(*type);
    // none is never stored, so toggle always has a real type to come back to.
    if (*type != SnapType::none)
        m_lastActiveSnapType = *type;
}

} // namespace VURIV
