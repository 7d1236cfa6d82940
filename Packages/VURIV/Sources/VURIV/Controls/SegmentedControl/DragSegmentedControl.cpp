/*
 * Extends the platform segmented control with drop handling and a single event handler. Segments
 * are built by setUpSegment, which appendSegment and insertSegment call for each segment.
 * segmentWidth is both the width given to each segment and the divisor that turns a drag's x into
 * an index. Mouse and keyboard overrides mostly let the platform act first, then report the
 * selected index; drag overrides select by position and report.
 */
#include "VURIV/Controls/SegmentedControl/DragSegmentedControl.hpp"

#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Window.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

DragSegmentedControl::DragSegmentedControl()
    : DragSegmentedControl(Rect {})
{
}

DragSegmentedControl::DragSegmentedControl(const Rect& frame)
    : SegmentedControl(frame)
{
    initialize();
}

DragSegmentedControl::DragSegmentedControl(const Coder& coder)
    : SegmentedControl(coder)
{
    if (auto width = coder.decodeDouble("segmentWidth")) {
        // The negated test also rejects NaN, which a plain `<= 0` would let through.
        if (!(*width > 0))
            coder.fail("property 'segmentWidth': must be above 0");
        m_segmentWidth = *width;
    }
    initialize();
}

void DragSegmentedControl::initialize()
{
    std::vector<std::string> identifiers;
    // Accepts every drag type the pasteboard types helper lists, so the control is a drop target
    // for all of them.
    for (const auto& type : MUVUtils::PasteboardTypes::dragTypes())
        identifiers.push_back(type.rawValue);
    registerForDraggedTypes(identifiers);
    setSelectedSegmentBezelColor(MUVUtils::MUVColor::buttonHighlightColor());
    setSpringLoaded(true);
}

void DragSegmentedControl::setUpSegment(const std::string& name, std::shared_ptr<Image> image, int index)
{
    // Out-of-range indexes are ignored, so a caller must size the segment count first, as
    // appendSegment does.
    if (index < 0 || index >= segmentCount())
        return;
    setLabel(name, index);
    if (auto shown = image ? image : m_defaultImage)
        setImage(shown, index);
    setWidth(m_segmentWidth, index);
    setTag(index, index);
    setImageScaling(ImageScaling::scaleProportionallyDown, index);
    setAlignment(TextAlignment::left, index);
    setToolTip(name, index);
}

void DragSegmentedControl::appendSegment(const std::string& name, std::shared_ptr<Image> image)
{
    setSegmentCount(segmentCount() + 1);
    setUpSegment(name, std::move(image), segmentCount() - 1);
}

void DragSegmentedControl::insertSegment(const std::string& name, std::shared_ptr<Image> image, int index)
{
    std::vector<std::string> labels;
    std::vector<std::shared_ptr<Image>> images;
    // Only labelled segments are kept, so unlabelled ones drop out of the rebuilt control and the
    // count can shrink.
    for (int i = 0; i < segmentCount(); ++i) {
        if (labelForSegment(i).empty())
            continue;
        labels.push_back(labelForSegment(i));
        images.push_back(imageForSegment(i));
    }
    // Example: labels A, empty, B and an index of 5 keep two labels, so the index clamps to 2 and
    // the result is A, B, then the new name.
    index = std::clamp(index, 0, int(labels.size()));
    labels.insert(labels.begin() + index, name);
    images.insert(images.begin() + index, nullptr);
    std::string list = "[";
    for (std::size_t i = 0; i < labels.size(); ++i)
        list += (i ? ", \"" : "\"") + labels[i] + "\"";
    Log::debug("index", index, list + "]");
    setSegmentCount(int(labels.size()));
    for (int i = 0; i < segmentCount(); ++i) {
        // Segments other than the new one keep the image they had at their place unless a default
        // image replaces it.
        auto kept = i == index ? image : (m_defaultImage ? m_defaultImage : imageForSegment(i));
        setUpSegment(labels[std::size_t(i)], kept, i);
    }
}

void DragSegmentedControl::mouseDown(const platform::Event& event)
{
    // A strong reference keeps the control alive while the handler runs, even if the handler
    // releases the last other owner.
    auto self = shared_from_this();
    SegmentedControl::mouseDown(event);
    if (!m_eventHandler)
        return;
    // Any count of two or more, a triple click included, is reported as a double click.
    if (event.clickCount() >= 2)
        m_eventHandler(DoubleClick { indexOfSelectedItem() });
    else
        m_eventHandler(Click { indexOfSelectedItem() });
}

bool DragSegmentedControl::performKeyboardStep(int step, bool vertical)
{
    auto self = shared_from_this();
    const int before = indexOfSelectedItem();
    // A step the platform did not handle returns false and reports nothing. A step that leaves the
    // selection in place reports nothing either.
    if (!SegmentedControl::performKeyboardStep(step, vertical))
        return false;
    if (m_eventHandler && indexOfSelectedItem() != before)
        m_eventHandler(Click { indexOfSelectedItem() });
    return true;
}

bool DragSegmentedControl::performKeyboardLimit(bool toMaximum)
{
    auto self = shared_from_this();
    const int before = indexOfSelectedItem();
    if (!SegmentedControl::performKeyboardLimit(toMaximum))
        return false;
    if (m_eventHandler && indexOfSelectedItem() != before)
        m_eventHandler(Click { indexOfSelectedItem() });
    return true;
}

bool DragSegmentedControl::performKeyboardClick()
{
    const int selected = indexOfSelectedItem();
    // With no selection, Space acts as a one-segment step, which reports its own click if the
    // selection changes.
    if (selected < 0)
        return performKeyboardStep(1, false);
    auto self = shared_from_this();
    // The index was taken before the action is sent, so the click names the segment selected when
    // Space was pressed.
    sendOwnAction();
    if (m_eventHandler)
        m_eventHandler(Click { selected });
    return true;
}

DragOperation DragSegmentedControl::draggingEntered(DraggingInfo&)
{
    return DragOperation::copy;
}

DragOperation DragSegmentedControl::draggingUpdated(DraggingInfo& info)
{
    auto window = this->window();
    if (!window || !window->contentView())
        return DragOperation::copy;
    // The drag location arrives in window coordinates and passes through the content view to reach
    // the control's own coordinates.
    const Point inContent = window->contentView()->convertPointFromView(info.draggingLocation(), nullptr);
    const Point point = convertPointFromView(inContent, window->contentView().get());
    if (!(m_segmentWidth > 0))
        return DragOperation::copy;
    // Example: with 120-wide segments, an x of 250 truncates 2.08 to segment 2.
    const double position = std::trunc(point.x / m_segmentWidth);
    // Only a segment of the control can be selected; a drag beside them changes nothing.
    if (!(position >= 0) || position >= double(segmentCount()))
        return DragOperation::copy;
    const int index = int(position);
    if (selectedSegment() == index)
        return DragOperation::copy;
    setSelectedSegment(index);
    if (m_eventHandler)
        m_eventHandler(DragUpdated { &info, indexOfSelectedItem() });
    // Every path returns copy, whether or not the selection moved.
    return DragOperation::copy;
}

bool DragSegmentedControl::performDragOperation(DraggingInfo& info)
{
    // Reports whichever segment the last drag update selected, and accepts every drop.
    if (m_eventHandler)
        m_eventHandler(DragPerformed { &info, indexOfSelectedItem() });
    return true;
}

} // namespace VURIV
