/*
 * Keeps an ordered list of segments plus the chosen index and the pressed index, and turns mouse
 * and keyboard input into selections under one of three tracking modes. Clicks and arrow keys go
 * through `choose`, which applies the mode through `setSelected`; the action is sent afterwards.
 * `rectForSegment` splits the bounds between fixed-width and automatic segments, and both hit
 * testing and drawing use it. `m_selectedSegment` is kept separate from each segment's `selected`
 * flag, because momentary and select-any segments can report a choice that is not shown as
 * selected.
 */
#include "Platform/AppKit/SegmentedControl.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/StringDrawing.hpp"

#include <algorithm>

namespace platform {

namespace {

    // The room between a segment's edges and its label: a little for a centred label, as much as the
    // window system's own segments leave for one set against a side.
    constexpr double labelInset = 4;
    constexpr double labelSideInset = 8;

} // namespace

SegmentedControl::SegmentedControl()
    : SegmentedControl(Rect {})
{
}

SegmentedControl::SegmentedControl(const Rect& frame)
    : Control(frame)
{
}

SegmentedControl::SegmentedControl(const Coder& coder)
    : Control(coder)
{
    // An out-of-range count is reported to the coder. A count that is present sets the segment
    // count before any labels are read.
    if (auto count = coder.decodeInteger("segmentCount")) {
        if (*count < 0 || *count > 1000)
            coder.fail("property 'segmentCount': out of range " + std::to_string(*count));
        setSegmentCount(int(*count));
    }
    // Labels as one text, "|" between segments.
    if (auto labels = coder.decodeString("labels")) {
        // Splitting works like this: "A||B" gives three labels with an empty middle one, and a
        // trailing "|" adds one more empty segment. Segments are added whenever the labels
        // outnumber the decoded count.
        int index = 0;
        std::string::size_type start = 0;
        for (;;) {
            auto bar = labels->find('|', start);
            if (index >= segmentCount())
                setSegmentCount(index + 1);
            setLabel(labels->substr(start, bar == std::string::npos ? std::string::npos : bar - start), index++);
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
    }
    // The raw values 0 to 2 are those listed in SegmentSwitchTracking, so the cast below only
    // accepts a known mode.
    if (auto mode = coder.decodeInteger("trackingMode")) {
        if (*mode < 0 || *mode > 2)
            coder.fail("property 'trackingMode': no tracking mode " + std::to_string(*mode));
        setTrackingMode(SegmentSwitchTracking(*mode));
    }
    // `setSelectedSegment` ignores an index outside -1 to count-1, so a bad stored value leaves no
    // selection.
    if (auto selected = coder.decodeInteger("selectedSegment"))
        setSelectedSegment(int(*selected));
}

Segment* SegmentedControl::segment(int index)
{
    // This is the single bounds check behind every per-index getter and setter. They all treat a
    // null result as an index to ignore.
    return index >= 0 && index < segmentCount() ? &m_segments[std::size_t(index)] : nullptr;
}

const Segment* SegmentedControl::segment(int index) const
{
    return index >= 0 && index < segmentCount() ? &m_segments[std::size_t(index)] : nullptr;
}

void SegmentedControl::setSegmentCount(int count)
{
    // A negative count clears the control. When the selected index falls off the end, it resets to
    // -1; the dropped segments take their `selected` flags with them.
    count = std::max(0, count);
    if (count == segmentCount())
        return;
    m_segments.resize(std::size_t(count));
    if (m_selectedSegment >= count)
        m_selectedSegment = -1;
    setNeedsDisplay(true);
}

void SegmentedControl::setTrackingMode(SegmentSwitchTracking mode)
{
    if (mode == m_trackingMode)
        return;
    // Switching to select-one keeps only the flag on `m_selectedSegment`. Switching to momentary
    // clears every flag. Switching to select-any leaves the flags as they are.
    m_trackingMode = mode;
    // Only one stays selected when leaving select-any.
    if (mode != SegmentSwitchTracking::selectAny)
        for (int i = 0; i < segmentCount(); ++i)
            m_segments[std::size_t(i)].selected = mode == SegmentSwitchTracking::selectOne && i == m_selectedSegment;
    setNeedsDisplay(true);
}

void SegmentedControl::setSelectedSegment(int index)
{
    // -1 means "none", and any other index outside the segments is ignored without redrawing.
    if (index < -1 || index >= segmentCount())
        return;
    if (index == -1) {
        for (auto& s : m_segments)
            s.selected = false;
        m_selectedSegment = -1;
    } else {
        setSelected(true, index);
    }
    setNeedsDisplay(true);
}

bool SegmentedControl::isSelectedForSegment(int index) const
{
    const auto* s = segment(index);
    return s && s->selected;
}

void SegmentedControl::setSelected(bool selected, int index)
{
    auto* s = segment(index);
    if (!s)
        return;
    // In select-one mode the other flags are cleared first, so at most one segment shows as
    // selected.
    if (selected && m_trackingMode == SegmentSwitchTracking::selectOne)
        for (auto& other : m_segments)
            other.selected = false;
    // Momentary segments never show as selected; the choice is still reported.
    s->selected = selected && m_trackingMode != SegmentSwitchTracking::momentary;
    // Deselecting a segment other than the chosen one leaves `m_selectedSegment` alone.
    if (selected)
        m_selectedSegment = index;
    else if (m_selectedSegment == index)
        m_selectedSegment = -1;
    setNeedsDisplay(true);
}

bool SegmentedControl::selectSegmentWithTag(std::int64_t tag)
{
    // When tags repeat, the first segment carrying the tag wins.
    for (int i = 0; i < segmentCount(); ++i)
        if (m_segments[std::size_t(i)].tag == tag) {
            setSelectedSegment(i);
            return true;
        }
    return false;
}

// Each getter falls back to a default Segment's value for a bad index. For example,
// `widthForSegment(99)` gives 0 and `isEnabledForSegment(99)` gives true. Each setter does nothing
// for a bad index.
#define MUV_SEGMENT_ACCESSORS(Type, getter, setter, field)                                                             \
    Type SegmentedControl::getter(int index) const                                                                     \
    {                                                                                                                  \
        const auto* s = segment(index);                                                                                \
        return s ? s->field : Segment {}.field;                                                                        \
    }                                                                                                                  \
    void SegmentedControl::setter(Type value, int index)                                                               \
    {                                                                                                                  \
        if (auto* s = segment(index)) {                                                                                \
            s->field = std::move(value);                                                                               \
            setNeedsDisplay(true);                                                                                     \
        }                                                                                                              \
    }

MUV_SEGMENT_ACCESSORS(std::string, labelForSegment, setLabel, label)
MUV_SEGMENT_ACCESSORS(std::shared_ptr<Image>, imageForSegment, setImage, image)
MUV_SEGMENT_ACCESSORS(double, widthForSegment, setWidth, width)
MUV_SEGMENT_ACCESSORS(std::int64_t, tagForSegment, setTag, tag)
MUV_SEGMENT_ACCESSORS(std::string, toolTipForSegment, setToolTip, toolTip)
MUV_SEGMENT_ACCESSORS(ImageScaling, imageScalingForSegment, setImageScaling, imageScaling)
MUV_SEGMENT_ACCESSORS(TextAlignment, alignmentForSegment, setAlignment, alignment)
MUV_SEGMENT_ACCESSORS(bool, isEnabledForSegment, setEnabled, enabled)
#undef MUV_SEGMENT_ACCESSORS

void SegmentedControl::setSelectedSegmentBezelColor(std::optional<Color> color)
{
    if (color == m_selectedSegmentBezelColor)
        return;
    m_selectedSegmentBezelColor = color;
    setNeedsDisplay(true);
}

Rect SegmentedControl::rectForSegment(int index) const
{
    if (!segment(index))
        return {};
    const Rect b = bounds();
    // Example: bounds 200 wide with widths [50, 0, 0] gives fixed 50, two automatic segments and a
    // share of 75 each. Segment 2 then starts at minX+125 and is 75 wide. When the fixed widths
    // exceed the bounds, automatic segments get a width of 0.
    double fixed = 0;
    int automatic = 0;
    for (const auto& s : m_segments) {
        if (s.width > 0)
            fixed += s.width;
        else
            ++automatic;
    }
    const double share = automatic > 0 ? std::max(0.0, b.width() - fixed) / automatic : 0;
    double x = b.minX();
    for (int i = 0; i < index; ++i) {
        const auto& s = m_segments[std::size_t(i)];
        x += s.width > 0 ? s.width : share;
    }
    const auto& s = m_segments[std::size_t(index)];
    return { x, b.minY(), s.width > 0 ? s.width : share, b.height() };
}

int SegmentedControl::segmentAtPoint(Point point) const
{
    // The first rectangle containing the point wins, so where rectangles touch, the lower index
    // takes the shared edge.
    for (int i = 0; i < segmentCount(); ++i)
        if (rectForSegment(i).contains(point))
            return i;
    return -1;
}

void SegmentedControl::choose(int index)
{
    switch (m_trackingMode) {
    case SegmentSwitchTracking::selectOne:
    case SegmentSwitchTracking::momentary:
        setSelected(true, index);
        break;
    case SegmentSwitchTracking::selectAny:
        // In select-any mode a click toggles the segment. In the other modes it always selects it.
        setSelected(!isSelectedForSegment(index), index);
        // The last segment clicked is the one reported, even when it was turned off.
        m_selectedSegment = index;
        break;
    }
}

void SegmentedControl::mouseDown(const Event& event)
{
    if (!isEnabled())
        return;
    // Holds a strong reference to the control for the length of the tracking loop below.
    auto self = std::static_pointer_cast<SegmentedControl>(shared_from_this());
    const int pressed = segmentAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
    if (pressed < 0 || !isEnabledForSegment(pressed))
        return;
    m_trackedSegment = pressed;
    setNeedsDisplay(true);
    auto app = Application::shared();
    bool inside = true;
    for (;;) {
        // Only drags and the release are pulled from the queue. If nothing arrives before the wait
        // ends, the press counts as outside and nothing is chosen.
        auto next = app->nextEvent(EventType::leftMouseDragged | EventType::leftMouseUp, DispatchTime::now() + 60);
        if (!next) {
            inside = false;
            break;
        }
        // Dragging off the pressed segment un-highlights it, and dragging back re-highlights it.
        // Only a release over the pressed segment chooses it.
        inside = segmentAtPoint(convertPointFromView(next->locationInWindow(), nullptr)) == pressed;
        m_trackedSegment = inside ? pressed : -1;
        setNeedsDisplay(true);
        if (next->type() == EventType::leftMouseUp)
            break;
    }
    // The highlight is cleared before `choose`, so the redraw shows the final selection and not
    // the press.
    m_trackedSegment = -1;
    setNeedsDisplay(true);
    if (!inside)
        return;
    choose(pressed);
    sendOwnAction();
}

bool SegmentedControl::performKeyboardStep(int step, bool vertical)
{
    if (vertical || segmentCount() == 0)
        return false;
    // With nothing selected, the start is placed one past the end in the direction of travel.
    // Right then lands on segment 0 and Left on the last segment. Disabled segments are stepped
    // over.
    int index = m_selectedSegment >= 0 ? m_selectedSegment : step > 0 ? -1 : segmentCount();
    for (index += step; index >= 0 && index < segmentCount(); index += step)
        if (isEnabledForSegment(index)) {
            choose(index);
            sendOwnAction();
            return true;
        }
    // At the end the key is still the control's: it does not go on to move something else.
    return true;
}

bool SegmentedControl::performKeyboardLimit(bool toMaximum)
{
    const int count = segmentCount();
    // `toMaximum` scans down from the last segment and otherwise scans up from the first, so the
    // first enabled segment found is the target.
    const int step = toMaximum ? -1 : 1;
    for (int index = toMaximum ? count - 1 : 0; index >= 0 && index < count; index += step) {
        if (!isEnabledForSegment(index))
            continue;
        // Already there: the key is used up, nothing is sent, as at the end of an arrow's way.
        if (index != m_selectedSegment) {
            choose(index);
            sendOwnAction();
        }
        return true;
    }
    // With segments that are all disabled, the key is still consumed. Only an empty control lets
    // it pass.
    return count > 0;
}

void SegmentedControl::draw(const Rect&)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    // The half-point inset puts the one-point outline on whole pixels inside the bounds.
    const Rect b = bounds().insetBy(0.5, 0.5);
    context->setFillColor(Color::controlColor());
    context->fillPath(Path::roundedRect(b, 4));
    for (int i = 0; i < segmentCount(); ++i) {
        const auto& s = m_segments[std::size_t(i)];
        const Rect r = rectForSegment(i);
        const bool lit = s.selected || m_trackedSegment == i;
        if (lit) {
            // A pressed segment uses the selected-control colour even when it is not selected, so
            // the press shows before the choice.
            Color fill = m_trackedSegment == i ? Color::selectedControlColor()
                                               : m_selectedSegmentBezelColor.value_or(Color::controlAccentColor());
            // A disabled control, or segment, shows its selection faded, as it fades its labels.
            if (!isEnabled() || !s.enabled)
                fill = fill.concrete().withAlphaComponent(fill.concrete().alphaComponent() * 0.5);
            context->setFillColor(fill);
            context->fillRect(r.insetBy(1, 1));
        }
        // Each segment after the first gets a divider at its leading edge, inset 3 at the top and
        // at the bottom.
        if (i > 0) {
            context->setFillColor(Color::grayColor());
            context->fillRect({ r.minX(), r.minY() + 3, 1, r.height() - 6 });
        }
        const bool usable = isEnabled() && s.enabled;
        // When a segment has both an image and a label, only the image is drawn.
        if (s.image) {
            const Rect place = scaledImageRect(s.image->size(), r.insetBy(3, 3), s.imageScaling);
            s.image->drawInRect(place, {}, CompositingOperation::sourceOver, usable ? 1.0 : 0.5, true);
        } else if (!s.label.empty()) {
            TextAttributes attributes;
            attributes.font = font();
            attributes.alignment = s.alignment;
            attributes.lineBreakMode = LineBreakMode::byTruncatingTail;
            attributes.foregroundColor = !usable ? Color::disabledControlTextColor()
                : lit                            ? Color::whiteColor()
                                                 : Color::controlTextColor();
            const Size size = sizeWithAttributes(s.label, attributes);
            // A label set against a side keeps clear of the segment's edge, as a centred one does by
            // the room around it.
            const double inset = s.alignment == TextAlignment::center ? labelInset : labelSideInset;
            // The text rectangle is as tall as the label and centred on the segment's middle.
            // Truncating the tail keeps long labels inside the insets.
            const Rect text { r.minX() + inset, r.midY() - size.height / 2, r.width() - 2 * inset, size.height };
            drawInRect(s.label, text, attributes);
        }
    }
    context->setStrokeColor(Color::grayColor());
    context->strokePath(Path::roundedRect(b, 4), {});
}

} // namespace platform
