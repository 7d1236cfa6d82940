#pragma once

#include "VURIV/Controls/SegmentedLayerControl/SegmentLayer.hpp"

#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class TrackingArea;
}

namespace VURIV {

// A row of equally wide segments drawn with layers. A click selects the segment under the mouse and
// sends the action; code selects without one. The selected index follows inserts and removals, so
// the lit segment and the index always agree. It can show the title under the mouse as its tooltip.
// Main thread only.
class SegmentedLayerControl : public QRVKUI::LayerControl {
public:
    using SegmentLayer = VURIV::SegmentLayer;

    SegmentedLayerControl();
    explicit SegmentedLayerControl(const platform::Rect& frame);
    // From an interface file: the control's properties, then optional "allowNoSelection",
    // "showToolTips", "padding" and "segmentNames" (names joined by "|").
    explicit SegmentedLayerControl(const platform::Coder& coder);

    std::string className() const override { return "VURIV.SegmentedLayerControl"; }

    const std::vector<std::shared_ptr<SegmentLayer>>& segments() const { return m_segments; }
    platform::Size margin() const { return m_margin; }
    void setMargin(platform::Size margin) { m_margin = margin; }
    double padding() const { return m_padding; }
    void setPadding(double padding) { m_padding = padding; }
    double minimumSegmentWidth() const { return m_minimumSegmentWidth; }
    void setMinimumSegmentWidth(double width) { m_minimumSegmentWidth = width; }
    const platform::Color& segmentBackgroundColor() const { return m_segmentBackgroundColor; }
    // Also the unselected background colour of the shared colour set.
    void setSegmentBackgroundColor(platform::Color color);
    // Radius, alignment and display mode of segments made afterwards.
    double segmentCornerRadius() const { return m_segmentCornerRadius; }
    void setSegmentCornerRadius(double radius) { m_segmentCornerRadius = radius; }
    platform::TextLayerAlignmentMode alignmentMode() const { return m_alignmentMode; }
    void setAlignmentMode(platform::TextLayerAlignmentMode mode) { m_alignmentMode = mode; }
    SegmentLayer::DisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(SegmentLayer::DisplayMode mode) { m_displayMode = mode; }
    // Shared with every segment made afterwards.
    const std::shared_ptr<QRVKUI::ComponentColor>& colors() const { return m_colors; }
    void setColors(std::shared_ptr<QRVKUI::ComponentColor> colors) { m_colors = std::move(colors); }
    std::optional<int> selectedIndex() const { return m_selectedIndex; }
    std::optional<std::string> selectedTitle() const;
    std::shared_ptr<SegmentLayer> selectedSegment() const;
    bool allowNoSelection() const { return m_allowNoSelection; }
    void setAllowNoSelection(bool allow) { m_allowNoSelection = allow; }
    const std::shared_ptr<platform::TrackingArea>& trackingArea() const { return m_trackingArea; }
    bool showToolTips() const { return m_showToolTips; }
    // Installs (or renews) the tracking area at once when on.
    void setShowToolTips(bool show);

    // Selection from code: no action. An index outside the segments is ignored.
    virtual void selectSegment(int index);
    virtual void selectNone();
    virtual void insertSegments(const std::vector<std::string>& names);
    virtual std::optional<std::string> title(int index) const;
    // Inserts at the index (the end when absent; clamped to 0 to n); a selection at or after it moves
    // along.
    virtual void insertSegment(const std::string& name, std::optional<MUVUtils::ButtonImageState> image,
        std::optional<int> index = std::nullopt);
    virtual void relayout();
    virtual void removeAll();
    // Fails with "invalid index" outside the segments and removes nothing. The selection follows.
    virtual void remove(int index);
    virtual void remove(const std::string& segmentNamed);

    void updateTrackingAreas() override;
    void setFrameSize(const platform::Size& size) override;
    void mouseDown(const platform::Event& event) override;
    void mouseMoved(const platform::Event& event) override;
    // Tab reaches an enabled control; Left and Right select the segment beside the selected one and
    // send the action, as a click on it does.
    bool acceptsKeyboardFocus() const override { return isEnabled() || acceptsFirstResponder(); }
    bool performKeyboardStep(int step, bool vertical) override;
    // Home and End choose the first and the last segment likewise.
    bool performKeyboardLimit(bool toMaximum) override;
    void viewDidMoveToWindow() override;

private:
    void initialize();
    std::optional<int> segmentIndex(const platform::Event& event) const;
    void setToolTipIndex(std::optional<int> index);
    // Keeps the index on the same segment after segment `at` was removed.
    void selectionAfterRemoving(int at);

    std::vector<std::shared_ptr<SegmentLayer>> m_segments;
    platform::Size m_margin { 0, 0 };
    double m_padding = 2;
    double m_minimumSegmentWidth = 4;
    platform::Color m_segmentBackgroundColor = platform::Color::sRGB(0.1254902, 0.1254902, 0.1254902, 1);
    double m_segmentCornerRadius = 0;
    platform::TextLayerAlignmentMode m_alignmentMode = platform::TextLayerAlignmentMode::center;
    SegmentLayer::DisplayMode m_displayMode = SegmentLayer::DisplayMode::imageAndText;
    std::shared_ptr<QRVKUI::ComponentColor> m_colors;
    std::optional<int> m_selectedIndex;
    bool m_allowNoSelection = false;
    std::shared_ptr<platform::TrackingArea> m_trackingArea;
    bool m_showToolTips = false;
    std::optional<int> m_toolTipIndex;
};

} // namespace VURIV
