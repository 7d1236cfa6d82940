/*
 * Combines a borderless action button with a chevron and a 1-point divider at the right, all over
 * one rounded background. The constructors call initialize to build these parts, and make or
 * awakeFromNib then gives the action button the shared control as its target. The button's clicks
 * come back through performAction as handleActionButtonSelector and are reported as action events.
 * A mouse-down the control itself receives is reported as optionsSelected and then shows or closes
 * the popover. The popover handler and the menu delegate calls keep the chevron and background in
 * step.
 */
#include "VURIV/Controls/PopUpButton/ActionViewPopUpButton.hpp"

#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpViewController.hpp"

#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/KeyCode.hpp"

namespace VURIV {

using namespace platform;
using Key = QRVKUI::ComponentColor::Key;

// setTarget needs the control as a shared pointer, so the wiring is done here, after make_shared,
// and not in the constructor.
std::shared_ptr<ActionViewPopUpButton> ActionViewPopUpButton::make(const Rect& frame)
{
    auto control = std::make_shared<ActionViewPopUpButton>(frame);
    control->m_actionButton->setTarget(control);
    control->addSubview(control->m_actionButton);
    control->relayout();
    return control;
}

void ActionViewPopUpButton::awakeFromNib()
{
    LayerControl::awakeFromNib();
    // A superview means make or an earlier call already wired the button, so it is not added or
    // targeted twice.
    if (m_actionButton->superview())
        return;
    m_actionButton->setTarget(shared_from_this());
    addSubview(m_actionButton);
    relayout();
}

ActionViewPopUpButton::ActionViewPopUpButton(const Rect& frame)
    : LayerControl(frame)
{
    initialize();
}

ActionViewPopUpButton::ActionViewPopUpButton(const Coder& coder)
    : LayerControl(coder)
{
    initialize();
}

ActionViewPopUpButton::~ActionViewPopUpButton()
{
    // The button stops sending to a control that is going away. The controller's handler is
    // cleared as well, though its weak handle would fail to lock once m_handle goes.
    m_actionButton->setTarget(nullptr);
    if (m_viewController)
        m_viewController->setPopoverHandler(nullptr);
}

// Both constructors share this. lineLayer() at the add step creates the divider, which relayout
// then reads through m_lineLayer. relayout returns early while the frame is zero.
void ActionViewPopUpButton::initialize()
{
    m_actionButton = std::make_shared<GradientButton>(Rect());
    m_chevron = std::make_shared<VerticalDisclosureIndicatorLayer>();
    // The 8 × 4 chevron size feeds minimumWidth and the chevron placement in relayout.
    m_chevron->setFrame(Rect(0, 0, 8, 4));
    m_colors = std::make_shared<MUVComponentColor>();
    setEnabled(true);
    setCornerRadius(UIConstants::componentCornerRadiusSmall);
    layer()->addSublayer(m_chevron);
    layer()->addSublayer(lineLayer());
    m_actionButton->setAction(handleActionButtonSelector);
    // The whole control is the one stop that takes the keys.
    m_actionButton->setRefusesFirstResponder(true);
    // The button's own background is hidden so that the control's single background from
    // updateColors shows through.
    m_actionButton->backgroundLayer()->setHidden(true);
    m_actionButton->setInteriorAlignment(GradientButton::InteriorAlignment::leftCenter);
    m_actionButton->textLayer()->setAlignmentMode(TextLayerAlignmentMode::left);
    setIndicatorState(ControlStateValue::off);
    updateColors();
    relayout();
}

const std::shared_ptr<QRVKUI::ActionCALayer>& ActionViewPopUpButton::lineLayer()
{
    // The layer is created lazily with zero height; relayout gives it its real height and
    // position.
    if (!m_lineLayer) {
        m_lineLayer = std::make_shared<QRVKUI::ActionCALayer>();
        m_lineLayer->setFrame(Rect(0, 0, 1, 0));
        m_lineLayer->setBackgroundColor(Color::sRGB(0.7234028, 0.7242776, 0.75076479, 1));
        m_lineLayer->setOpacity(0.24f);
    }
    return m_lineLayer;
}

void ActionViewPopUpButton::setColors(std::shared_ptr<QRVKUI::ComponentColor> colors)
{
    m_colors = std::move(colors);
    updateColors();
}

const MUVUtils::ButtonImageState& ActionViewPopUpButton::imageState() const
{
    return m_actionButton->imageState();
}

void ActionViewPopUpButton::setImageState(MUVUtils::ButtonImageState state)
{
    m_actionButton->setImageState(std::move(state));
    // The new images are drawn now instead of at the button's next state change.
    m_actionButton->updateFromStateChange();
    m_actionButton->updateLayer();
}

ControlStateValue ActionViewPopUpButton::actionState() const
{
    return m_actionButton->state();
}

void ActionViewPopUpButton::setActionState(ControlStateValue state)
{
    // The chevron takes the action state too, but m_indicatorState is left as it was.
    m_actionButton->setState(state);
    m_chevron->setState(state);
    updateColors();
}

ButtonType ActionViewPopUpButton::buttonType() const
{
    return m_actionButton->buttonType();
}

void ActionViewPopUpButton::setButtonType(ButtonType type)
{
    m_actionButton->setButtonType(type);
}

std::string ActionViewPopUpButton::title() const
{
    return m_actionButton->title();
}

void ActionViewPopUpButton::setTitle(std::string title)
{
    m_actionButton->setTitle(std::move(title));
}

void ActionViewPopUpButton::setIndicatorState(ControlStateValue state)
{
    // mouseDown reads m_indicatorState to choose between showing and closing the popover.
    m_indicatorState = state;
    m_chevron->setState(state);
}

void ActionViewPopUpButton::setViewController(std::shared_ptr<ViewPopUpViewController> controller)
{
    // The old controller loses its handler only when a different one replaces it.
    if (m_viewController && m_viewController != controller)
        m_viewController->setPopoverHandler(nullptr);
    m_viewController = std::move(controller);
    if (!m_viewController)
        return;
    // view() loads the controller's view before any show. With the application-defined behavior,
    // the popover closes only through close() in mouseDown.
    m_viewController->view();
    m_viewController->setBehavior(PopoverBehavior::applicationDefined);
    // The closure captures a weak pointer to m_handle, not this, so events that arrive after the
    // control is destroyed fail to lock and are dropped.
    std::weak_ptr<ActionViewPopUpButton*> handle = m_handle;
    m_viewController->setPopoverHandler([handle](PopoverViewController::Event event) {
        auto self = handle.lock();
        if (!self)
            return;
        if (event == PopoverViewController::Event::popoverWillShow)
            (*self)->setIndicatorState(ControlStateValue::on);
        else if (event == PopoverViewController::Event::popoverWillClose)
            (*self)->setIndicatorState(ControlStateValue::off);
    });
}

double ActionViewPopUpButton::minimumWidth() const
{
    // For example, an action button 60 wide with paddings 4 and 6 and the 8-point chevron gives 60
    // + 4 + 8 + 6 + 2 = 80.
    return m_actionButton->frame().width() + m_leftPadding + m_chevron->frame().width() + m_rightPadding + 2;
}

void ActionViewPopUpButton::setFrameSize(const Size& size)
{
    // Only the width is raised to minimumWidth; the height passes unchanged.
    LayerControl::setFrameSize(Size(std::max(size.width, minimumWidth()), size.height));
    relayout();
}

void ActionViewPopUpButton::relayout()
{
    const auto size = frame().size;
    // A zero frame, as before the first size is set, leaves everything where it is.
    if (size == Size())
        return;
    // With width 100, height 24 and right padding 6, the chevron goes to x 86 and y 10. The
    // divider is 16 high at x 80, y 4, and the action button is 78 wide.
    auto chevron = m_chevron->frame();
    chevron.origin.x = size.width - chevron.width() - m_rightPadding;
    chevron.origin.y = (size.height - chevron.height()) / 2;
    m_chevron->setFrame(chevron);
    const double lineHeight = size.height - size.height / 3;
    m_lineLayer->setFrame(Rect(chevron.minX() - m_rightPadding, (size.height - lineHeight) / 2, 1, lineHeight));
    m_actionButton->setFrame(Rect(0, 0, m_lineLayer->frame().minX() - 2, size.height));
}

void ActionViewPopUpButton::updateColors()
{
    // With no layer yet there is nothing to color.
    if (!layer())
        return;
    auto pair = m_colors->get(Key::background);
    // The background uses the selected color only while the action button is on.
    layer()->setBackgroundColor(m_actionButton->state() == ControlStateValue::on ? pair.selected : pair.unselected);
}

void ActionViewPopUpButton::handleActionButton()
{
    // This runs when the action button's click arrives through performAction.
    if (m_eventHandler)
        m_eventHandler(Event { Event::Kind::action });
}

void ActionViewPopUpButton::mouseDown(const platform::Event& event)
{
    if (!isEnabled())
        return;
    // The event pointer is valid only for the length of this call.
    if (m_eventHandler)
        m_eventHandler(Event { Event::Kind::optionsSelected, &event });
    if (!m_viewController)
        return;
    if (m_indicatorState != ControlStateValue::on) {
        // Without a positioning rect, the popover anchors to a 15 × 15 square 17 points from the
        // right edge, for example (83, 4, 15, 15) at width 100.
        auto rect = m_positioningRect.value_or(Rect(frame().width() - 17, 4, 15, 15));
        m_viewController->show(rect, std::static_pointer_cast<View>(shared_from_this()), m_preferredEdge);
    } else {
        m_viewController->close();
    }
}

bool ActionViewPopUpButton::performKeyboardClick()
{
    // The key counts as handled even while the control is disabled.
    if (!isEnabled() || !m_actionButton->isEnabled())
        return true;
    // The strong reference keeps the control alive through performClick, even if a handler
    // releases the owner's copy.
    auto self = shared_from_this();
    m_actionButton->performClick();
    return true;
}

void ActionViewPopUpButton::keyDown(const platform::Event& event)
{
    // Only these four modifiers count; others, such as the function flag arrow keys may carry, are
    // masked off.
    const auto held = event.modifierFlags()
        & (ModifierFlags::shift | ModifierFlags::control | ModifierFlags::option | ModifierFlags::command);
    // Down alone or Down with Option opens the options. Any other key or modifier mix goes to the
    // base class.
    if (isEnabled() && event.keyCode() == keyCode::downArrow && (held.isEmpty() || held == ModifierFlags::option)) {
        performClickWithMouseEvents();
        return;
    }
    LayerControl::keyDown(event);
}

void ActionViewPopUpButton::menuChanged(ControlStateValue state)
{
    // A toggling action button keeps the state its clicks gave it.
    if (GradientButton::isToggling(m_actionButton->buttonType()))
        return;
    // The chevron and background follow the menu's open state here.
    m_actionButton->setState(state);
    m_chevron->setState(state);
    updateColors();
}

void ActionViewPopUpButton::menuWillOpen(Menu&)
{
    menuChanged(ControlStateValue::on);
}

void ActionViewPopUpButton::menuDidClose(Menu&)
{
    menuChanged(ControlStateValue::off);
}

bool ActionViewPopUpButton::respondsToAction(const std::string& selector) const
{
    // The selector is advertised so that the action button's dispatch reaches this control.
    return selector == handleActionButtonSelector || LayerControl::respondsToAction(selector);
}

bool ActionViewPopUpButton::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == handleActionButtonSelector) {
        handleActionButton();
        return true;
    }
    // Any other selector goes to the base control.
    return LayerControl::performAction(selector, sender);
}

} // namespace VURIV
