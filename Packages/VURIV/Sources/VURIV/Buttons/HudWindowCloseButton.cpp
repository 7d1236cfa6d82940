/*
 * Wraps a borderless, image-only platform button in a layer control and forwards its clicks. The
 * button is made during construction but targeted and added as a subview only in connectButton.
 * That waits until the control is held by a shared pointer and is retried on moving to a superview
 * and after loading from an archive. A click reaches handleAction through the action table, which
 * sends the control's own action to its target.
 */
#include "VURIV/Buttons/HudWindowCloseButton.hpp"

#include "MUVIcon/Action.hpp"

namespace VURIV {

using namespace platform;

namespace {

    constexpr double buttonSide = 13;

}

HudWindowCloseButton::HudWindowCloseButton()
    : LayerControl(Rect(0, 0, buttonSide, buttonSide))
    , m_button(makeButton())
{
    setup();
}

HudWindowCloseButton::HudWindowCloseButton(const Coder& coder)
    : LayerControl(coder)
    , m_button(makeButton())
{
    setup();
}

std::shared_ptr<Button> HudWindowCloseButton::makeButton()
{
    auto button = std::make_shared<Button>(Rect(0, 0, buttonSide, buttonSide));
    button->setBordered(false);
    button->setTitle("");
    // The pressed look while the mouse is down, as the window's own close button has.
    button->setButtonType(ButtonType::momentaryChange);
    button->setImage(MUVIcon::Action::closeButton());
    button->setAlternateImage(MUVIcon::Action::closeButtonDown());
    button->setImagePosition(ImagePosition::imageOnly);
    button->setImageScaling(ImageScaling::scaleProportionallyUpOrDown);
    return button;
}

void HudWindowCloseButton::setup()
{
    if (!m_button)
        return;
    // The control takes the wrapped button's 13 × 13 size.
    setFrameSize(m_button->frame().size);
    m_button->setAction("handleAction:");
    m_button->setFrameOrigin({ 0, 0 });
    connectButton();
}

void HudWindowCloseButton::connectButton()
{
    // A constructor cannot hand out a shared reference to itself yet, so the button is taken in
    // and targeted once the control is placed, which is before anyone can see or click it.
    if (!m_button || weak_from_this().expired())
        return;
    m_button->setTarget(shared_from_this());
    // Added once, however often connectButton runs.
    if (m_button->superview().get() != this)
        addSubview(m_button);
}

void HudWindowCloseButton::viewDidMoveToSuperview()
{
    LayerControl::viewDidMoveToSuperview();
    connectButton();
}

void HudWindowCloseButton::awakeFromNib()
{
    LayerControl::awakeFromNib();
    connectButton();
}

void HudWindowCloseButton::align()
{
    auto parent = superview();
    if (!parent)
        return;
    // In y-up coordinates a parent 200 high gives y = 200 − 13 − 5 = 182, at x = 6.6.
    setFrameOrigin({ leadingOffset, parent->frame().height() - frame().height() - topOffset });
}

void HudWindowCloseButton::handleAction(const std::shared_ptr<ActionSender>&)
{
    sendAction(action(), target());
}

const ActionTable<HudWindowCloseButton>& HudWindowCloseButton::actions()
{
    // One selector is mapped; any other falls through to the base in respondsToAction and
    // performAction.
    static const ActionTable<HudWindowCloseButton> table { { "handleAction:", &HudWindowCloseButton::handleAction } };
    return table;
}

bool HudWindowCloseButton::respondsToAction(const std::string& selector) const
{
    return actions().contains(selector) || LayerControl::respondsToAction(selector);
}

bool HudWindowCloseButton::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    return actions().perform(*this, selector, sender) || LayerControl::performAction(selector, sender);
}

} // namespace VURIV
