/*
 * Lays out a row of SegmentLayer sublayers side by side and keeps m_selectedIndex in step with
 * which segment is in the "on" state. Inserts, removals and clicks all change both together. Every
 * segment gets the same colour set, corner radius, alignment and display mode from the control
 * when it is made. relayout fills the frame with equal widths and runs again whenever the frame
 * size changes. Tooltips rely on a tracking area over the whole control, so mouseMoved can look up
 * the segment under the pointer.
 */
#include "VURIV/Controls/SegmentedLayerControl/SegmentedLayerControl.hpp"

#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/TrackingArea.hpp"
#include "Platform/AppKit/Window.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"

#include <algorithm>

namespace VURIV {

using namespace platform;
using Key = QRVKUI::ComponentColor::Key;

SegmentedLayerControl::SegmentedLayerControl()
    : SegmentedLayerControl(Rect {})
{
}

SegmentedLayerControl::SegmentedLayerControl(const Rect& frame)
    : LayerControl(frame)
    , m_colors(std::make_shared<MUVComponentColor>())
{
    // The segment background setter reads m_colors, so this must run after the initializer list
    // has created the colour set.
    initialize();
}

SegmentedLayerControl::SegmentedLayerControl(const Coder& coder)
    : LayerControl(coder)
    , m_colors(std::make_shared<MUVComponentColor>())
{
    initialize();
    if (auto allow = coder.decodeBool("allowNoSelection"))
        m_allowNoSelection = *allow;
    if (auto padding = coder.decodeDouble("padding"))
        m_padding = *padding;
    // The names are split on "|" and empty pieces are kept. For example, "One|Two" gives "One" and
    // "Two", "A||B" gives three names with an empty middle one, and an empty string gives one
    // empty name.
    if (auto names = coder.decodeString("segmentNames")) {
        std::vector<std::string> list;
        std::string::size_type start = 0;
        for (;;) {
            auto bar = names->find('|', start);
            list.push_back(names->substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        insertSegments(list);
    }
    if (auto show = coder.decodeBool("showToolTips"))
        m_showToolTips = *show;
}

void SegmentedLayerControl::initialize()
{
    setWantsLayer(true);
    setEnabled(true);
    setCornerRadius(UIConstants::componentCornerRadiusSmall);
    setSegmentBackgroundColor(MUVUtils::MUVColor::componentBackgroundColor());
}

void SegmentedLayerControl::setSegmentBackgroundColor(Color color)
{
    m_segmentBackgroundColor = color;
    // Only a colour set that already has a background entry gets the new unselected colour.
    // Otherwise the colour is just stored.
    if (m_colors->collection().contains(Key::background)) {
        auto pair = m_colors->get(Key::background);
        pair.unselected = color;
        m_colors->set(Key::background, pair);
    }
}

std::optional<std::string> SegmentedLayerControl::selectedTitle() const
{
    auto segment = selectedSegment();
    return segment ? std::optional(segment->title()) : std::nullopt;
}

std::shared_ptr<SegmentLayer> SegmentedLayerControl::selectedSegment() const
{
    // An index that has gone out of range gives no segment rather than reading past the vector.
    if (!m_selectedIndex || *m_selectedIndex < 0 || *m_selectedIndex >= int(m_segments.size()))
        return nullptr;
    return m_segments[std::size_t(*m_selectedIndex)];
}

void SegmentedLayerControl::setShowToolTips(bool show)
{
    m_showToolTips = show;
    updateTrackingAreas();
}

void SegmentedLayerControl::selectSegment(int index)
{
    if (index < 0 || index >= int(m_segments.size()))
        return;
    // Every segment is turned off first, so only the new one is left lit.
    for (auto& segment : m_segments)
        segment->setState(ControlStateValue::off);
    m_selectedIndex = index;
    m_segments[std::size_t(index)]->setState(ControlStateValue::on);
}

void SegmentedLayerControl::selectNone()
{
    for (auto& segment : m_segments)
        segment->setState(ControlStateValue::off);
    m_selectedIndex.reset();
}

std::optional<std::string> SegmentedLayerControl::title(int index) const
{
    if (index < 0 || index >= int(m_segments.size()))
        return std::nullopt;
    return m_segments[std::size_t(index)]->title();
}

void SegmentedLayerControl::insertSegments(const std::vector<std::string>& names)
{
    for (const auto& name : names) {
        auto segment = SegmentLayer::make(
            name, m_alignmentMode, m_displayMode, std::nullopt, m_colors, m_segmentCornerRadius, controlSize());
        m_segments.push_back(segment);
        layer()->addSublayer(segment);
        // Each insertion lays out again, so the widths shrink as the names are added.
        relayout();
    }
}

void SegmentedLayerControl::insertSegment(
    const std::string& name, std::optional<MUVUtils::ButtonImageState> image, std::optional<int> index)
{
    auto segment = SegmentLayer::make(
        name, m_alignmentMode, m_displayMode, std::move(image), m_colors, m_segmentCornerRadius, controlSize());
    // A missing index appends. For example, with 3 segments an index of -5 gives 0 and 10 gives 3.
    const int at = std::clamp(index.value_or(int(m_segments.size())), 0, int(m_segments.size()));
    m_segments.insert(m_segments.begin() + at, segment);
    layer()->addSublayer(segment);
    // The selection stays on the segment it named.
    if (m_selectedIndex && *m_selectedIndex >= at)
        ++*m_selectedIndex;
    relayout();
}

void SegmentedLayerControl::relayout()
{
    const int n = int(m_segments.size());
    if (n == 0)
        return;
    const Size size = frame().size;
    // Padding sits between segments and the margin at both ends. For example, a width of 100,
    // padding 2, margin width 5 and 3 segments give (100 − 4) / 3 − 10 / 3 ≈ 28.67, and 3 × 28.67
    // + 4 + 10 = 100.
    const double width = (size.width - m_padding * (n - 1)) / n - 2 * m_margin.width / n;
    // This also rejects NaN. Too narrow a row keeps the old frames.
    if (!(width > m_minimumSegmentWidth))
        return;
    const double height = size.height - 2 * m_margin.height;
    auto window = this->window();
    double x = m_margin.width;
    for (auto& segment : m_segments) {
        // The size is set first so each segment lays out its own contents, then setFrame places
        // it.
        segment->setFrameSize({ width, height });
        segment->setFrame({ x, m_margin.height, width, height });
        x += width + m_padding;
        if (window)
            segment->setContentsScale(window->backingScaleFactor());
    }
}

void SegmentedLayerControl::removeAll()
{
    m_segments.clear();
    m_selectedIndex.reset();
    // This copies the sublayers before removing from them. It also drops any SegmentLayer under
    // the layer that the vector no longer holds.
    auto sublayers = layer()->sublayers();
    for (auto& sublayer : sublayers)
        if (std::dynamic_pointer_cast<SegmentLayer>(sublayer))
            sublayer->removeFromSuperlayer();
    if (m_trackingArea)
        removeTrackingArea(m_trackingArea);
}

void SegmentedLayerControl::selectionAfterRemoving(int at)
{
    if (!m_selectedIndex)
        return;
    // Removing the selected segment clears the selection. With segment 3 selected, removing 1
    // leaves the index at 2.
    if (*m_selectedIndex == at)
        m_selectedIndex.reset();
    else if (*m_selectedIndex > at)
        --*m_selectedIndex;
}

void SegmentedLayerControl::remove(int index)
{
    if (index < 0 || index >= int(m_segments.size()))
        throw QRVKUtils::makeError("invalid index");
    m_segments[std::size_t(index)]->removeFromSuperlayer();
    m_segments.erase(m_segments.begin() + index);
    selectionAfterRemoving(index);
    relayout();
}

void SegmentedLayerControl::remove(const std::string& segmentNamed)
{
    // Going from the back means an erase never shifts an index still to be visited. Every segment
    // with that title is removed, and each removal adjusts the selection with its own index.
    for (int i = int(m_segments.size()) - 1; i >= 0; --i) {
        if (m_segments[std::size_t(i)]->title() != segmentNamed)
            continue;
        m_segments[std::size_t(i)]->removeFromSuperlayer();
        m_segments.erase(m_segments.begin() + i);
        selectionAfterRemoving(i);
    }
}

void SegmentedLayerControl::updateTrackingAreas()
{
    LayerControl::updateTrackingAreas();
    // shared_from_this needs an owning shared_ptr. Until one exists, no tracking area is made.
    if (!m_showToolTips || weak_from_this().expired())
        return;
    if (m_trackingArea)
        removeTrackingArea(m_trackingArea);
    TrackingAreaOptions options;
    options.rawValue = TrackingAreaOptions::mouseEnteredAndExited | TrackingAreaOptions::mouseMoved
        | TrackingAreaOptions::activeInActiveApp;
    // The rectangle is in the control's own coordinates, so it covers the bounds whatever the
    // frame origin is.
    m_trackingArea = TrackingArea::make({ 0, 0, frame().width(), frame().height() }, options, shared_from_this());
    addTrackingArea(m_trackingArea);
}

void SegmentedLayerControl::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    relayout();
}

std::optional<int> SegmentedLayerControl::segmentIndex(const platform::Event& event) const
{
    const Point point = convertPointFromView(event.locationInWindow(), nullptr);
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        if (m_segments[i]->frame().contains(point))
            return int(i);
    return std::nullopt;
}

void SegmentedLayerControl::mouseDown(const platform::Event& event)
{
    // The platform's own handling would pass the press on to the superview; a click here is ours.
    auto self = shared_from_this();
    auto hit = segmentIndex(event);
    if (!hit)
        return;
    // With no-selection allowed, clicking the selected segment turns it off and leaves nothing
    // selected.
    if (m_allowNoSelection && m_selectedIndex == hit) {
        m_segments[std::size_t(*hit)]->setState(ControlStateValue::off);
        m_selectedIndex.reset();
    } else {
        for (auto& segment : m_segments)
            segment->setState(ControlStateValue::off);
        m_selectedIndex = hit;
        m_segments[std::size_t(*hit)]->setState(ControlStateValue::on);
    }
    sendAction(action(), target());
}

bool SegmentedLayerControl::performKeyboardStep(int step, bool vertical)
{
    const int count = int(m_segments.size());
    if (vertical || count == 0)
        return false;
    // With nothing selected, a forward step starts before the first segment and a backward step
    // starts after the last. For example, with 3 segments a step of −1 selects segment 2.
    const int from = m_selectedIndex.value_or(step > 0 ? -1 : count);
    const int index = from + step;
    // At either end the key is still the control's.
    if (index < 0 || index >= count)
        return true;
    auto self = shared_from_this();
    selectSegment(index);
    sendAction(action(), target());
    return true;
}

bool SegmentedLayerControl::performKeyboardLimit(bool toMaximum)
{
    const int count = int(m_segments.size());
    if (count == 0)
        return false;
    const int index = toMaximum ? count - 1 : 0;
    // Already there: the key is still the control's, and nothing is sent.
    if (m_selectedIndex == index)
        return true;
    auto self = shared_from_this();
    selectSegment(index);
    sendAction(action(), target());
    return true;
}

void SegmentedLayerControl::mouseMoved(const platform::Event& event)
{
    if (auto hit = segmentIndex(event))
        setToolTipIndex(hit);
}

void SegmentedLayerControl::setToolTipIndex(std::optional<int> index)
{
    // The index is recorded before the checks, so moving within the same segment does not set the
    // tooltip again.
    const auto previous = m_toolTipIndex;
    m_toolTipIndex = index;
    if (!m_showToolTips || !index || (previous && *previous == *index) || *index >= int(m_segments.size()))
        return;
    setToolTip(m_segments[std::size_t(*index)]->title());
}

void SegmentedLayerControl::viewDidMoveToWindow()
{
    auto window = this->window();
    if (!window)
        return;
    const double scale = window->backingScaleFactor();
    // The segment's own scale call also lays it out again.
    for (auto& segment : m_segments) {
        segment->textLayer()->setContentsScale(scale);
        if (segment->imageLayer())
            segment->imageLayer()->setContentsScale(scale);
        segment->setContentsScale(scale);
    }
}

} // namespace VURIV
