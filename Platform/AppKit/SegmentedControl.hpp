#pragma once

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Control.hpp"

#include <optional>
#include <vector>

namespace platform {

// How clicks select segments, with the platform's raw values.
enum class SegmentSwitchTracking { selectOne = 0, selectAny = 1, momentary = 2 };

// One segment's content and state.
struct Segment {
    std::string label;
    std::shared_ptr<Image> image;
    // 0 sizes the segment to share the control's width with the other automatic segments.
    double width = 0;
    std::int64_t tag = 0;
    std::string toolTip;
    ImageScaling imageScaling = ImageScaling::scaleProportionallyDown;
    TextAlignment alignment = TextAlignment::center;
    bool enabled = true;
    bool selected = false;
};

// A row of segments, each a button-like part with a label or an image. A click selects by the
// tracking mode and sends the action; `selectedSegment` tells which was chosen. Main thread only.
class SegmentedControl : public Control {
public:
    SegmentedControl();
    explicit SegmentedControl(const Rect& frame);
    explicit SegmentedControl(const Coder& coder);

    std::string className() const override { return "SegmentedControl"; }

    int segmentCount() const { return int(m_segments.size()); }
    // Adding segments makes empty ones; removing drops them from the end.
    void setSegmentCount(int count);
    SegmentSwitchTracking trackingMode() const { return m_trackingMode; }
    void setTrackingMode(SegmentSwitchTracking mode);

    // The last segment chosen (by a click or by code); -1 for none.
    int selectedSegment() const { return m_selectedSegment; }
    // The same index, under the name menus and pop-ups use.
    int indexOfSelectedItem() const { return m_selectedSegment; }
    void setSelectedSegment(int index);
    bool isSelectedForSegment(int index) const;
    void setSelected(bool selected, int index);
    // Selects the segment whose tag is given; answers whether there was one.
    bool selectSegmentWithTag(std::int64_t tag);

    std::string labelForSegment(int index) const;
    void setLabel(std::string label, int index);
    std::shared_ptr<Image> imageForSegment(int index) const;
    void setImage(std::shared_ptr<Image> image, int index);
    double widthForSegment(int index) const;
    void setWidth(double width, int index);
    std::int64_t tagForSegment(int index) const;
    void setTag(std::int64_t tag, int index);
    std::string toolTipForSegment(int index) const;
    void setToolTip(std::string toolTip, int index);
    ImageScaling imageScalingForSegment(int index) const;
    void setImageScaling(ImageScaling scaling, int index);
    TextAlignment alignmentForSegment(int index) const;
    void setAlignment(TextAlignment alignment, int index);
    bool isEnabledForSegment(int index) const;
    void setEnabled(bool enabled, int index);
    using Control::setEnabled;

    // The fill of the selected segment; the accent colour when absent.
    const std::optional<Color>& selectedSegmentBezelColor() const { return m_selectedSegmentBezelColor; }
    void setSelectedSegmentBezelColor(std::optional<Color> color);
    // Whether a drag that lingers over the control acts as a click. Stored only: drags here do
    // not linger long enough to spring.
    bool isSpringLoaded() const { return m_springLoaded; }
    void setSpringLoaded(bool springLoaded) { m_springLoaded = springLoaded; }

    // The segment's rectangle in the bounds, and the segment under a point (-1 for none).
    Rect rectForSegment(int index) const;
    int segmentAtPoint(Point point) const;
    // The segment pressed while the mouse is down; -1 otherwise.
    int trackedSegment() const { return m_trackedSegment; }

    void mouseDown(const Event& event) override;
    // Tab reaches an enabled control; Left and Right choose the enabled segment beside the selected
    // one and send the action, as a click on it does; Home and End the first and the last enabled
    // segment.
    bool acceptsKeyboardFocus() const override { return isEnabled() || acceptsFirstResponder(); }
    bool performKeyboardStep(int step, bool vertical) override;
    bool performKeyboardLimit(bool toMaximum) override;
    void draw(const Rect& dirtyRect) override;

private:
    Segment* segment(int index);
    const Segment* segment(int index) const;
    void choose(int index);

    std::vector<Segment> m_segments;
    SegmentSwitchTracking m_trackingMode = SegmentSwitchTracking::selectOne;
    int m_selectedSegment = -1;
    int m_trackedSegment = -1;
    std::optional<Color> m_selectedSegmentBezelColor;
    bool m_springLoaded = false;
};

} // namespace platform
