/*
 * Gives the toolbar three button-bearing items (a plain button, a pop-up menu button and a view
 * pop-up button), plus a spacer and a separator, each building its view in its constructor and
 * installing it with setView. The three button items share ButtonStateToolbarItem, which reads and
 * sets visibility through whatever view itemView() returns, and each forwards state and setState
 * to its own button. The menu item cannot be a button target itself, so a private relay responder
 * catches the button's "handleMenuAction:" and calls back into the item, and the item's destructor
 * cuts that link.
 */
#include "VURIV/Controls/Toolbar/ToolbarItems.hpp"

#include "VURIV/Controls/PopUpButton/ImageMenuButton.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpViewController.hpp"
#include "VURIV/Views/SeparatorView.hpp"

#include "Platform/AppKit/Menu.hpp"
#include "Platform/Graphics/ShapeLayer.hpp"

namespace VURIV {

using namespace platform;

namespace {

    // Takes the pop-up button's action to its toolbar item, which is no responder itself.
    class MenuActionRelay : public Responder {
    public:
        // Holds a raw pointer back to the item that owns it. The button keeps the relay as its
        // target and may outlive the item, so the item's destructor clears this pointer through
        // detach().
        explicit MenuActionRelay(PopUpMenuButtonToolbarItem& item)
            : m_item(&item)
        {
        }
        void detach() { m_item = nullptr; }
        bool respondsToAction(const std::string& selector) const override
        {
            // Claiming this one selector lets action dispatch settle on the relay; every other
            // selector gets the base Responder answer.
            return selector == "handleMenuAction:" || Responder::respondsToAction(selector);
        }
        bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender) override
        {
            if (selector != "handleMenuAction:")
                return Responder::performAction(selector, sender);
            // Once detached, the action is still reported as handled (true) but does nothing, so
            // it is not passed further along.
            if (m_item)
                m_item->handleMenuAction();
            return true;
        }

    private:
        PopUpMenuButtonToolbarItem* m_item;
    };

} // namespace

// MARK: ButtonStateToolbarItem

bool ButtonStateToolbarItem::isHidden() const
{
    // With no view, the item reports itself as not hidden, and setHidden below does nothing.
    auto view = itemView();
    return view && view->isHidden();
}

void ButtonStateToolbarItem::setHidden(bool hidden)
{
    if (auto view = itemView())
        view->setHidden(hidden);
}

// MARK: ButtonToolbarItem

ButtonToolbarItem::ButtonToolbarItem(std::string identifier, ButtonType buttonType, std::shared_ptr<Image> image,
    std::shared_ptr<Image> alternateImage, std::string label, Size size)
    : ToolbarItem(std::move(identifier))
{
    m_button = std::make_shared<Button>(Rect({ 0, 0 }, size));
    m_button->setImagePosition(ImagePosition::imageOnly);
    m_button->setImageScaling(ImageScaling::scaleProportionallyUpOrDown);
    m_button->setButtonType(buttonType);
    m_button->setBezelStyle(BezelStyle::texturedSquare);
    m_button->setBordered(false);
    setView(m_button);
    m_button->setImage(std::move(image));
    m_button->setAlternateImage(std::move(alternateImage));
    // The label only becomes palette label and tooltip here; unlike the two pop-up items, this
    // item never calls setLabel.
    setPaletteLabel(label);
    setToolTip(label);
}

ControlStateValue ButtonToolbarItem::state() const
{
    return m_button->state();
}

void ButtonToolbarItem::setState(ControlStateValue state)
{
    m_button->setState(state);
}

// MARK: PopUpMenuButtonToolbarItem

PopUpMenuButtonToolbarItem::PopUpMenuButtonToolbarItem(std::string identifier, std::shared_ptr<Image> image,
    std::shared_ptr<Image> alternateImage, std::string label, std::shared_ptr<Menu> menu, Size size)
    : ToolbarItem(std::move(identifier))
{
    m_button = std::make_shared<ImageMenuButton>(Rect({ 0, 0 }, size));
    setView(m_button);
    m_button->setImageState(MUVUtils::ButtonImageState(std::move(image), std::move(alternateImage)));
    m_button->update();
    m_button->setDrawsBackground(false);
    m_button->setSelectionUpdatesToolTip(false);
    m_button->setSelectionUpdatesButtonTitle(false);
    m_button->setAltersStateOfSelectedItem(false);
    // Installed as it is: its items keep their own targets and actions.
    m_button->setMenu(std::move(menu));
    // Bound to *this; the destructor relies on this being the only value m_actionTarget is ever
    // given.
    m_actionTarget = std::make_shared<MenuActionRelay>(*this);
    m_button->setTarget(m_actionTarget);
    m_button->setAction("handleMenuAction:");
    // Called during construction, this still reaches this class's own setLabel override, so the
    // tooltip and palette label are set too.
    setLabel(std::move(label));
    m_button->setFrameSize(size);
}

PopUpMenuButtonToolbarItem::~PopUpMenuButtonToolbarItem()
{
    // The static_cast holds because the constructor is the only place m_actionTarget is assigned,
    // and it always assigns a MenuActionRelay.
    static_cast<MenuActionRelay&>(*m_actionTarget).detach();
}

ControlStateValue PopUpMenuButtonToolbarItem::state() const
{
    return m_button->state();
}

void PopUpMenuButtonToolbarItem::setState(ControlStateValue state)
{
    m_button->setState(state);
}

std::shared_ptr<Image> PopUpMenuButtonToolbarItem::image() const
{
    return m_button->imageState().image();
}

void PopUpMenuButtonToolbarItem::setImage(std::shared_ptr<Image> image)
{
    // Copies the whole image state so that only the main image changes and the alternate image is
    // kept.
    auto state = m_button->imageState();
    state.setImage(std::move(image));
    m_button->setImageState(std::move(state));
    m_button->update();
}

void PopUpMenuButtonToolbarItem::setLabel(std::string label)
{
    // The tooltip and palette label take copies before the label is moved into the base class,
    // which must come last.
    m_button->setToolTip(label);
    setPaletteLabel(label);
    ToolbarItem::setLabel(std::move(label));
}

void PopUpMenuButtonToolbarItem::handleMenuAction()
{
    // With no handler set, the choice is dropped. Otherwise the handler gets the button's action
    // menu item, which may be null.
    if (m_eventHandler)
        m_eventHandler(m_button->actionMenuItem());
}

// MARK: ViewPopUpButtonToolbarItem

ViewPopUpButtonToolbarItem::ViewPopUpButtonToolbarItem(std::string identifier, std::shared_ptr<Image> image,
    std::shared_ptr<Image> alternateImage, std::string label, std::shared_ptr<ViewPopUpViewController> viewController,
    Size size)
    : ToolbarItem(std::move(identifier))
{
    m_button = std::make_shared<ViewPopUpButton>(Rect({ 0, 0 }, size));
    setView(m_button);
    m_button->setImageState(MUVUtils::ButtonImageState(std::move(image), std::move(alternateImage)));
    m_button->update();
    // Until the button is next resized.
    m_button->setImageSize(Size(size.width - 2, size.height - 2));
    m_button->setDrawsBackground(false);
    m_button->setViewController(std::move(viewController));
    setPaletteLabel(label);
    ToolbarItem::setLabel(label);
    // The label is copied for the palette and item labels first; the tooltip takes the moved
    // string last.
    setToolTip(std::move(label));
}

ControlStateValue ViewPopUpButtonToolbarItem::state() const
{
    return m_button->state();
}

void ViewPopUpButtonToolbarItem::setState(ControlStateValue state)
{
    m_button->setState(state);
}

// MARK: SpacerToolbarItem

SpacerToolbarItem::SpacerToolbarItem()
    : ToolbarItem(ToolbarItemIdentifier::flexibleSpace)
{
    // A fixed 4 × 20 view; the flexibleSpace identifier is what lets the toolbar stretch it.
    setView(std::make_shared<View>(Rect(0, 0, 4, 20)));
}

// MARK: SeparatorToolbarItem

SeparatorToolbarItem::SeparatorToolbarItem(std::string identifier, std::optional<Color> color)
    : ToolbarItem(std::move(identifier))
{
    m_separatorView = std::make_shared<SeparatorView>();
    // The colour goes to both the separator view and its divider's stroke; with no colour, neither
    // stroke is changed.
    if (color) {
        m_separatorView->setStrokeColor(*color);
        m_separatorView->divider()->setStrokeColor(*color);
    }
    setView(m_separatorView);
    setBordered(false);
}

} // namespace VURIV
