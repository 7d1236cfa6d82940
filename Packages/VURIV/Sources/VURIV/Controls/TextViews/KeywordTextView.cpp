#include "VURIV/Controls/TextViews/KeywordTextView.hpp"

#include "VURIV/Menus/DarkMenu.hpp"

#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/Window.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"

namespace VURIV {

using namespace platform;

const std::string& textDidEndEditingNotification()
{
    static const std::string name = "KeywordTextView.TextDidEndEditing";
    return name;
}

KeywordTextView::KeywordTextView(const Rect& frame)
    : MUVTextView(frame)
{
    initialize();
}

KeywordTextView::KeywordTextView(const Coder& coder)
    : MUVTextView(coder)
{
    initialize();
}

void KeywordTextView::initialize()
{
    if (menu())
        setMenu(DarkMenu::make());
    if (menu())
        menu()->setFont(QRVKUtils::smallSystemFont());
    setFont(QRVKUtils::smallSystemFont());
    // White in the dark look, dark in the light one: the view's ground follows the look too.
    setTextColor(Color::textColor());
    setContinuousSpellCheckingEnabled(true);
    // A right click in the native editor asks here, as a right mouse-down would.
    setContextMenuHandler(
        [](TextView& view, Point point) { static_cast<KeywordTextView&>(view).popUpMenu(nullptr, point); });
}

void KeywordTextView::awakeFromNib()
{
    MUVTextView::awakeFromNib();
    initialize();
}

void KeywordTextView::popUpMenu(const Event* event, Point pointInView)
{
    auto menu = this->menu();
    if (!menu)
        return;
    menu->setFont(QRVKUtils::smallSystemFont());
    // An empty menu would show nothing: the editing commands the fields offer stand in for it, dark.
    if (menu->items().empty()) {
        showEditingMenu(pointInView, true);
        return;
    }
    if (event)
        Menu::popUpContextMenu(menu, *event, this);
    else
        menu->popUpMenuPositioningItem(nullptr, pointInView, this);
}

void KeywordTextView::rightMouseDown(const Event& event)
{
    popUpMenu(&event, convertPointFromView(event.locationInWindow(), nullptr));
}

void KeywordTextView::mouseDown(const Event& event)
{
    MUVTextView::mouseDown(event);
    if (auto next = nextResponder())
        next->mouseDown(event);
    if (auto window = this->window())
        window->makeFirstResponder(shared_from_this());
}

} // namespace VURIV
