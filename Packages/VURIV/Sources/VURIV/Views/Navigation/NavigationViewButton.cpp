/*
 * Draws a selectable sidebar row from layers: an optional image, a 6 × 6 status image and a text
 * line, with the background tinted while the row is on. A left mouse-down turns the row on and
 * fires its action at once, so the owning list can switch the other rows off. State changes
 * refresh the colours and image through updateFromStateChange. Changes to size, inset or image
 * size re-place the layers through relayout. The row also accepts the shared drag types, reports
 * drag enter, exit and end to its drag handler, and shows a pointing-hand cursor while enabled.
 */
#include "VURIV/Views/Navigation/NavigationViewButton.hpp"

#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Cursor.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/TrackingArea.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/TextLayer.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

namespace VURIV {

using namespace platform;
using QRVKUI::ComponentColor;
namespace Log = QRVKUtils::Log;

NavigationViewButton::NavigationViewButton(
    std::string title, std::optional<MUVUtils::ButtonImageState> image, std::optional<Size> imageSize)
    : LayerControl(Rect(0, 0, 100, 30))
{
    auto background = m_colors->get(ComponentColor::Key::background);
    // Only the selected background changes: the highlight colour at 20% opacity, shown while the
    // row is on.
    background.selected = MUVUtils::MUVColor::buttonHighlightColor().withAlphaComponent(0.2);
    m_colors->set(ComponentColor::Key::background, background);
    if (imageSize)
        m_imageSize = *imageSize;
    m_title = std::move(title);
    // The tooltip gets the full title, which the text layer may truncate at its end.
    setToolTip(m_title);
    m_image = std::move(image);
    initialize();
}

NavigationViewButton::NavigationViewButton(const Rect& frame)
    : LayerControl(frame)
{
    initialize();
}

NavigationViewButton::NavigationViewButton(const Coder& coder)
    : LayerControl(coder)
{
    initialize();
    if (auto title = coder.decodeString("title"))
        setTitle(*title);
}

void NavigationViewButton::initialize()
{
    // The action fires on mouse-down rather than mouse-up, matching mouseDown below.
    sendActionOn(EventMask::of(EventType::leftMouseDown));
    std::vector<std::string> types;
    for (const auto& type : MUVUtils::PasteboardTypes::dragTypes())
        types.push_back(type.rawValue);
    registerForDraggedTypes(types);
    setEnabled(true);
    layer()->setCornerRadius(UIConstants::componentCornerRadiusSmall);
    // A row made without an image never shows one, even when it is given one later.
    if (m_image) {
        m_imageLayer->setCornerRadius(UIConstants::componentCornerRadiusSmall);
        m_imageLayer->setMasksToBounds(true);
        m_imageLayer->setContentsGravity(ContentsGravity::resizeAspect);
        layer()->addSublayer(m_imageLayer);
    }
    // The status layer is fixed at 6 × 6 points; only its position changes in relayout.
    QRVKUtils::setFrameSize(*m_statusLayer, { 6, 6 });
    m_statusLayer->setContentsGravity(ContentsGravity::resizeAspect);
    layer()->addSublayer(m_statusLayer);

    const auto& font = QRVKUtils::regularSystemFont();
    setFont(font);
    layer()->addSublayer(m_textLayer);
    m_textLayer->setFont(font);
    m_textLayer->setFontSize(font->pointSize());
    m_textLayer->setTruncationMode(TextLayerTruncationMode::end);
    m_textLayer->setForegroundColor(m_colors->get(ComponentColor::Key::text).unselected);
    m_textLayer->setAllowsEdgeAntialiasing(false);
    m_textLayer->setAllowsFontSubpixelQuantization(false);
    m_textLayer->setString(m_title);

    // Setting the state to off runs updateFromStateChange, which applies the unselected colours
    // and the image for that state.
    setState(ControlStateValue::off);
    relayout();
}

void NavigationViewButton::setTitle(std::string title)
{
    m_title = std::move(title);
    m_textLayer->setString(m_title);
}

void NavigationViewButton::setImage(std::optional<MUVUtils::ButtonImageState> image)
{
    m_image = std::move(image);
    updateFromStateChange();
}

void NavigationViewButton::setStatusImage(std::shared_ptr<Image> image)
{
    m_statusImage = std::move(image);
    m_statusLayer->setContents(m_statusImage);
    relayout();
}

void NavigationViewButton::setImageSize(Size size)
{
    m_imageSize = size;
    relayout();
}

void NavigationViewButton::setImageInset(double inset)
{
    m_imageInset = inset;
    relayout();
}

void NavigationViewButton::setContentsScale(double scale)
{
    m_contentsScale = scale;
    layer()->setContentsScale(scale);
    m_imageLayer->setContentsScale(scale);
    m_statusLayer->setContentsScale(scale);
    m_textLayer->setContentsScale(scale);
}

void NavigationViewButton::setState(ControlStateValue state)
{
    LayerControl::setState(state);
    updateFromStateChange();
}

void NavigationViewButton::setEnabled(bool enabled)
{
    LayerControl::setEnabled(enabled);
    setAlphaValue(enabled ? 1.0 : 0.5);
}

void NavigationViewButton::updateFromStateChange()
{
    // Calls that come before the layers exist do nothing.
    if (!m_textLayer)
        return;
    const bool on = state() == ControlStateValue::on;
    m_textLayer->setForegroundColor(m_colors->get(ComponentColor::Key::text).forState(on));
    // The image is picked by the current state; a row with no image clears the image layer.
    m_imageLayer->setContents(m_image ? (*m_image)[state()] : nullptr);
    // Rows that are off get no background colour, so whatever lies behind them shows through.
    layer()->setBackgroundColor(
        on ? std::optional(m_colors->get(ComponentColor::Key::background).selected) : std::nullopt);
}

void NavigationViewButton::relayout()
{
    if (!m_textLayer)
        return;
    const Size size = frame().size;
    QRVKUtils::setFrameSize(*layer(), size);
    QRVKUtils::setFrameSize(*m_imageLayer, m_imageSize);
    if (m_imageAlignment == ImageAlignment::alignCenter) {
        QRVKUtils::centerInSuperlayer(*m_imageLayer);
    } else {
        QRVKUtils::setFrameOrigin(*m_imageLayer, { m_imageInset, m_imageLayer->frame().origin.y });
        QRVKUtils::centerVerticalInSuperlayer(*m_imageLayer);
    }
    QRVKUtils::centerVerticalInSuperlayer(*m_statusLayer);
    QRVKUtils::setFrameOrigin(*m_statusLayer, { 4, m_statusLayer->frame().origin.y });

    // Example: inset 5 and a 20-wide image put the text at x 30. In a 185-wide row 30 + 20 < 185
    // holds, so the text shows 153 wide; in a 45-wide row it hides.
    const double x = 2 * m_imageInset + m_imageSize.width;
    const bool fits = x + 20 < size.width;
    if (fits) {
        // Without a font, the text line is 14 points high.
        const double textHeight = font() ? QRVKUtils::fontHeight(*font()) : 14;
        QRVKUtils::setFrameSize(*m_textLayer, { size.width - 32, textHeight });
        QRVKUtils::setFrameOrigin(*m_textLayer, { x, m_textLayer->frame().origin.y });
        QRVKUtils::centerVerticalInSuperlayer(*m_textLayer);
    }
    m_textLayer->setHidden(!fits);
    // The tracking area follows the new size.
    updateTrackingAreas();
}

void NavigationViewButton::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    relayout();
}

// MARK: Pointer and mouse

void NavigationViewButton::updateTrackingAreas()
{
    LayerControl::updateTrackingAreas();
    if (m_trackingArea)
        removeTrackingArea(m_trackingArea);
    // While the constructor runs there is no owner to name yet, and a row out of any view tracks
    // nothing; the platform asks again when it moves.
    auto owner = weak_from_this().lock();
    if (!owner || !superview())
        return;
    TrackingAreaOptions options;
    // cursorUpdate brings cursor updates, and only while the window is key.
    options.rawValue = TrackingAreaOptions::cursorUpdate | TrackingAreaOptions::activeInKeyWindow;
    // The area spans the row's own bounds, from its origin to its width and height.
    m_trackingArea = TrackingArea::make({ 0, 0, frame().width(), frame().height() }, options, owner);
    addTrackingArea(m_trackingArea);
}

void NavigationViewButton::viewDidMoveToSuperview()
{
    LayerControl::viewDidMoveToSuperview();
    // A row taken out of its superview drops its tracking area; otherwise the area is rebuilt for
    // the new place.
    if (!superview() && m_trackingArea)
        removeTrackingArea(m_trackingArea);
    else
        updateTrackingAreas();
}

void NavigationViewButton::cursorUpdate(const Event& event)
{
    if (!isEnabled())
        return;
    // Inside the row the cursor becomes a pointing hand, and elsewhere the base decides. A
    // disabled row leaves the cursor alone.
    if (QRVKUtils::isMouseInFrame(*this, event))
        Cursor::pointingHand()->set();
    else
        LayerControl::cursorUpdate(event);
}

void NavigationViewButton::mouseDown(const Event& event)
{
    if (!isEnabled())
        return;
    LayerControl::mouseDown(event);
    // The row turns itself on before sending, so the target finds it on; a disabled row neither
    // changes nor sends.
    setState(ControlStateValue::on);
    // Nothing is sent without a target or with an empty action.
    if (auto target = this->target(); target && !action().empty())
        sendAction(action(), target);
}

void NavigationViewButton::mouseUp(const Event& event)
{
    // A disabled row swallows the mouse-up as well as the mouse-down.
    if (isEnabled())
        LayerControl::mouseUp(event);
}

// MARK: Drag hover

DragOperation NavigationViewButton::draggingEntered(DraggingInfo& info)
{
    if (m_dragEventHandler)
        m_dragEventHandler(DragEvent::make(DragEvent::Kind::entered, &info));
    // Every drag over the row is offered as a copy, whether or not a handler is set.
    return DragOperation::copy;
}

DragOperation NavigationViewButton::draggingUpdated(DraggingInfo&)
{
    return DragOperation::copy;
}

void NavigationViewButton::draggingExited(DraggingInfo* info)
{
    if (m_dragEventHandler)
        m_dragEventHandler(DragEvent::make(DragEvent::Kind::exited, info));
}

// The row counts a drag as ended on it only inside its own bounds, on every side.
void NavigationViewButton::draggingEnded(DraggingInfo& info)
{
    const Point location = info.draggingLocation();
    // The drag location, given in window coordinates, becomes a point in the row's own
    // coordinates.
    const Point point = convertPointFromView(location, nullptr);
    const Rect rowFrame = frame();
    Log::debug(rowFrame, location, point);
    // Edges count as inside: in a 185 × 30 row, (185, 30) is inside and (186, 10) is not.
    const bool inside = point.x >= 0 && point.x <= rowFrame.width() && point.y >= 0 && point.y <= rowFrame.height();
    // A drag that ends outside is logged and not reported.
    if (!inside) {
        Log::error("dragging ended outside of frame", rowFrame, point);
        return;
    }
    if (m_dragEventHandler)
        m_dragEventHandler(DragEvent::make(DragEvent::Kind::ended, &info));
}

} // namespace VURIV
