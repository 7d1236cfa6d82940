/*
 * Gives the gradient button a toggling selector look and manages its reset button. The
 * constructors build the reset button and style the control: left-centred title, chevron, no
 * accent or gradient, and a darkened highlight background when selected, clear otherwise. The
 * reset button is added as a subview later, by make or awakeFromNib. Once attached, each resize
 * pins it 6 points inside the right edge, centred vertically, and the allow flag gates both
 * attaching and showing it.
 */
#include "VURIV/Buttons/GradientButton/ResettableSelectorButton.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"

namespace VURIV {

using namespace platform;
using Key = QRVKUI::ComponentColor::Key;

std::shared_ptr<ResettableSelectorButton> ResettableSelectorButton::make(const Rect& frame)
{
    auto button = std::make_shared<ResettableSelectorButton>(frame);
    button->attachResetButton();
    return button;
}

ResettableSelectorButton::ResettableSelectorButton(const Rect& frame)
    : GradientButton(frame)
{
    initialize();
}

ResettableSelectorButton::ResettableSelectorButton(const Coder& coder)
    : GradientButton(coder)
{
    initialize();
}

void ResettableSelectorButton::initialize()
{
    m_resetButton = std::make_shared<PanelButton>(PanelButton::Kind::reset);
    m_resetButton->setFrameOrigin({ 0, 0 });
    setButtonType(ButtonType::toggle);
    setInteriorAlignment(InteriorAlignment::leftCenter);
    textLayer()->setAlignmentMode(TextLayerAlignmentMode::left);
    setShowDisclosureIndicator(true);
    accentLayer()->removeFromSuperlayer();
    // An empty colour list removes the gradient, so only the background layer shows the state.
    gradientLayer()->setColors({});
    // The background entry is copied, edited and stored back; only its selected and unselected
    // colours change.
    auto background = colors()->get(Key::background);
    background.selected
        = QRVKUtils::darker(MUVUtils::MUVColor::buttonDarkHighlightColor(), 0.2).withAlphaComponent(0.75);
    background.unselected = Color::clearColor();
    colors()->set(Key::background, background);
}

void ResettableSelectorButton::attachResetButton()
{
    // Once only: a reset button taken out by allowResetButton stays out.
    if (m_resetButtonAttached || !m_allowResetButton)
        return;
    // The flag stops a second addSubview when both make and awakeFromNib run.
    m_resetButtonAttached = true;
    addSubview(m_resetButton);
    placeResetButton();
}

void ResettableSelectorButton::setAllowResetButton(bool allow)
{
    m_allowResetButton = allow;
    if (!allow && m_resetButton)
        m_resetButton->removeFromSuperview();
}

void ResettableSelectorButton::setShowResetButton(bool show)
{
    if (!m_allowResetButton)
        return;
    m_showResetButton = show;
    // Reset button and chevron are alternatives: showing one hides the other.
    m_resetButton->setHidden(!show);
    if (auto chevron = stateDisclosureLayer())
        chevron->setHidden(showResetButton());
}

void ResettableSelectorButton::placeResetButton()
{
    // Moves only a reset button that is this view's subview; before attaching or after it is
    // disallowed, nothing moves.
    if (!m_resetButton || m_resetButton->superview().get() != this)
        return;
    QRVKUtils::centerVerticalInSuperview(*m_resetButton);
    // A 200-wide button and a 16-wide reset button give x = 200 − 16 − 6 = 178.
    m_resetButton->setFrameOrigin(
        { frame().width() - m_resetButton->frame().width() - 6, m_resetButton->frame().origin.y });
}

void ResettableSelectorButton::setFrameSize(const Size& size)
{
    GradientButton::setFrameSize(size);
    placeResetButton();
}

void ResettableSelectorButton::awakeFromNib()
{
    GradientButton::awakeFromNib();
    // Attached and placed here for buttons loaded from an archive, where make was not used.
    attachResetButton();
    placeResetButton();
}

} // namespace VURIV
