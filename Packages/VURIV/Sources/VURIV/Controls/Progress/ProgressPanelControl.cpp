/*
 * Builds a status panel from a text layer and an image layer inside the panel's own layer, plus
 * two subviews: a HorizontalProgressControl bar and a close PanelButton. initialize creates and
 * lays out everything. The subviews and the button's target are only attached by connectSubviews,
 * which needs the panel to be owned by a shared_ptr. make and decode call it at once; moving into
 * a superview or waking from a nib calls it again. Progress and indeterminate state pass straight
 * through to the bar. The button, Escape and Command-period all end in cancel, which sets the flag
 * and calls the event handler.
 */
#include "VURIV/Controls/Progress/ProgressPanelControl.hpp"

#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/Buttons/PanelButton.hpp"

#include "MUVIcon/CGIcon.hpp"
#include "MUVIcon/MacOS.hpp"
#include "Platform/AppKit/Event.hpp"
#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKKeyboard/Keyboard/KeyModifiers.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

namespace VURIV {

using namespace platform;

ProgressPanelControl::ProgressPanelControl()
    : ProgressPanelControl(defaultSize)
{
}

ProgressPanelControl::ProgressPanelControl(const Rect& frame)
    : LayerControl(frame)
{
    initialize();
}

ProgressPanelControl::ProgressPanelControl(const Coder& coder)
    : LayerControl(coder)
{
    initialize();
}

std::shared_ptr<ProgressPanelControl> ProgressPanelControl::make(const Rect& frame)
{
    auto panel = std::make_shared<ProgressPanelControl>(frame);
    panel->connectSubviews();
    return panel;
}

std::shared_ptr<ProgressPanelControl> ProgressPanelControl::decode(const Coder& coder)
{
    auto panel = std::make_shared<ProgressPanelControl>(coder);
    panel->connectSubviews();
    return panel;
}

void ProgressPanelControl::initialize()
{
    m_textLayer = QRVKUI::ActionCATextLayer::basicTextLayer("", Font::boldSystemFontOfSize(10),
        Color::sRGB(0.83137256, 0.83137256, 0.85882354, 1), TextLayerAlignmentMode::left, ContentsGravity::bottomLeft,
        TextLayerTruncationMode::end);
    m_imageLayer = QRVKUI::ActionCALayer::basicImageLayer(6);
    // The bar starts with an empty frame; relayout gives it its width and height.
    m_progressIndicator = std::make_shared<HorizontalProgressControl>(Rect());
    m_defaultImage = MUVIcon::CGIcon::application();
    m_cancelButton = std::make_shared<PanelButton>(PanelButton::Kind::close);
    m_cancelButton->setFrameSize({ 20, 20 });
    // This selector string must equal the one matched in respondsToAction and performAction, or
    // the button's action falls through to LayerControl.
    m_cancelButton->setAction("handleCancelButton:");

    setCornerRadius(UIConstants::componentCornerRadiusRegular);
    setBackgroundColor(Color::sRGB(0.18431374, 0.18431374, 0.18431374, 1));
    m_textLayer->setTruncationMode(TextLayerTruncationMode::end);
    // The text and image layers are only attached when a backing layer already exists; without one
    // they are built but not shown.
    if (layer()) {
        layer()->addSublayer(m_textLayer);
        layer()->addSublayer(m_imageLayer);
    }
    // The bar and the button become subviews once the panel is owned (connectSubviews).
    m_allowCancel = false;
    // The button stays hidden until setAllowCancel(true); relayout then leaves room for it.
    m_cancelButton->setHidden(true);
    relayout();
    const auto& icon = MUVIcon::macOS::applicationIcon();
    m_image = icon ? QRVKUtils::cgImage(*icon) : nullptr;
    // Without an application icon, m_image is null and updateImageLayer falls back to
    // m_defaultImage.
    updateImageLayer();
    relayout();
}

void ProgressPanelControl::connectSubviews()
{
    // A constructor cannot hand out a shared reference to itself, so the subviews are added and
    // the button targeted once the panel is owned, before anyone can see or click them.
    if (weak_from_this().expired())
        return;
    m_cancelButton->setTarget(shared_from_this());
    // If the bar already sits in this panel, the subviews were added before. Returning here keeps
    // a later superview move or nib wake from adding them a second time.
    if (m_progressIndicator->superview().get() == this)
        return;
    addSubview(m_progressIndicator);
    addSubview(m_cancelButton);
    relayout();
}

void ProgressPanelControl::viewDidMoveToSuperview()
{
    LayerControl::viewDidMoveToSuperview();
    // Panels built with the plain constructors get their bar and button here, once a superview
    // holds them.
    connectSubviews();
}

void ProgressPanelControl::awakeFromNib()
{
    LayerControl::awakeFromNib();
    connectSubviews();
}

void ProgressPanelControl::setAllowCancel(bool allow)
{
    m_allowCancel = allow;
    // Hiding the button alone would leave a gap, so relayout also lengthens or shortens the bar.
    m_cancelButton->setHidden(!allow);
    relayout();
}

double ProgressPanelControl::progress() const
{
    return m_progressIndicator->progress();
}

void ProgressPanelControl::setProgress(double progress)
{
    m_progressIndicator->setProgress(progress);
}

bool ProgressPanelControl::isIndeterminate() const
{
    return m_progressIndicator->isIndeterminate();
}

void ProgressPanelControl::setIndeterminate(bool indeterminate)
{
    m_progressIndicator->setIndeterminate(indeterminate);
}

void ProgressPanelControl::setString(std::string text)
{
    m_string = std::move(text);
    m_textLayer->setString(m_string);
    setToolTip(m_string);
}

void ProgressPanelControl::updateImageLayer()
{
    if (m_image)
        m_imageLayer->setContents(m_image);
    else if (m_defaultImage)
        m_imageLayer->setContents(m_defaultImage);
    else
        m_imageLayer->setContents(std::monostate());
}

void ProgressPanelControl::relayout()
{
    const double width = frame().width();
    const double height = frame().height();
    // With the default width 439, the bar is 329 wide when cancelling is allowed and 359
    // otherwise.
    const double barWidth = m_allowCancel ? width - 110 : width - 80;
    m_progressIndicator->setFrameOrigin({ 60, 20 });
    m_progressIndicator->setFrameSize({ barWidth, 6 });
    // The button sits 4 to the right of the bar's end: 60 + 329 + 4 = 393, so it spans 393 to 413.
    m_cancelButton->setFrameOrigin({ m_progressIndicator->frame().maxX() + 4, 14 });
    QRVKUtils::setFrameSize(*m_textLayer, { barWidth, 16 });
    // With the default height 72, the 16-tall text line gets origin y 32.
    QRVKUtils::setFrameOrigin(*m_textLayer, { 60, height - 40 });
    QRVKUtils::setFrameSize(*m_imageLayer, { 32, 32 });
    // The x is set while the current y is kept; the next call then centres the image vertically in
    // its superlayer.
    QRVKUtils::setFrameOrigin(*m_imageLayer, { 15, m_imageLayer->frame().origin.y });
    QRVKUtils::centerVerticalInSuperlayer(*m_imageLayer);
}

void ProgressPanelControl::update(double progress, const std::optional<std::string>& string, CGImageRef image)
{
    // Progress is always applied and is expected as a fraction of 0…1.
    setProgress(progress);
    if (string)
        setString(*string);
    // A null image keeps the image already shown.
    if (image) {
        m_image = std::move(image);
        updateImageLayer();
    }
}

void ProgressPanelControl::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    // The bar is null until initialize has run; a frame change before that only sizes the panel.
    if (m_progressIndicator)
        relayout();
}

void ProgressPanelControl::cancel()
{
    // The flag is set even when no handler is set, and nothing in this class clears it.
    m_isCanceled = true;
    if (m_eventHandler) {
        // The handler may drop the panel.
        auto keep = weak_from_this().lock();
        m_eventHandler(Event::cancel);
    }
}

void ProgressPanelControl::handleCancelButton(const std::shared_ptr<ActionSender>&)
{
    cancel();
}

bool ProgressPanelControl::performKeyEquivalent(const platform::Event& event)
{
    using namespace QRVKKeyboard::Keyboard;
    using QRVKKeyboard::KeyModifier;
    using QRVKKeyboard::KeyModifiers;
    const auto key = keyFromKeyCode(event.keyCode());
    // Key codes with no known key are left to others.
    if (!key)
        return false;
    const KeyModifiers modifiers = KeyModifiers::fromEvent(event);
    // Modifiers must be exactly empty: Shift-Escape does not count, and Command-period needs
    // Command alone.
    const bool escape = *key == Key::escape && modifiers == KeyModifiers();
    const bool commandPeriod = *key == Key::period && modifiers == KeyModifiers { KeyModifier::command };
    // While cancelling is not allowed, even Escape is declined and cancel is not called.
    if (!(escape || commandPeriod) || !m_allowCancel)
        return false;
    cancel();
    return true;
}

bool ProgressPanelControl::respondsToAction(const std::string& selector) const
{
    return selector == "handleCancelButton:" || LayerControl::respondsToAction(selector);
}

bool ProgressPanelControl::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == "handleCancelButton:") {
        handleCancelButton(sender);
        return true;
    }
    return LayerControl::performAction(selector, sender);
}

} // namespace VURIV
