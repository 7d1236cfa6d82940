#pragma once

#include "Platform/AppKit/Dragging.hpp"
#include "Platform/AppKit/SegmentedControl.hpp"

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace VURIV {

// A segmented control of equally wide segments that takes drops: the segment under a drag becomes
// the selected one, and the owner hears of clicks, double-clicks, the segment under a moving drag
// and the drop, each with the segment's index. Main thread only.
class DragSegmentedControl : public platform::SegmentedControl, public platform::DraggingDestination {
public:
    struct Click {
        int index;
    };
    struct DoubleClick {
        int index;
    };
    struct DragUpdated {
        platform::DraggingInfo* info;
        int index;
    };
    struct DragPerformed {
        platform::DraggingInfo* info;
        int index;
    };
    // What the event handler hears, after the selection is updated. The dragging information lives
    // only for the call.
    using Event = std::variant<Click, DoubleClick, DragUpdated, DragPerformed>;

    DragSegmentedControl();
    explicit DragSegmentedControl(const platform::Rect& frame);
    // From an interface file: the segmented control's properties, then an optional "segmentWidth".
    explicit DragSegmentedControl(const platform::Coder& coder);

    std::string className() const override { return "VURIV.DragSegmentedControl"; }

    // The width each segment gets when set up, and by which a drag's x becomes an index; above 0.
    virtual double segmentWidth() const { return m_segmentWidth; }
    virtual void setSegmentWidth(double width) { m_segmentWidth = width; }
    virtual std::shared_ptr<platform::Image> defaultImage() const { return m_defaultImage; }
    virtual void setDefaultImage(std::shared_ptr<platform::Image> image) { m_defaultImage = std::move(image); }
    const std::function<void(const Event&)>& eventHandler() const { return m_eventHandler; }
    virtual void setEventHandler(std::function<void(const Event&)> handler) { m_eventHandler = std::move(handler); }

    // Inserts a segment among the labelled ones and sets every segment up again (tags 0 to n − 1,
    // the current width); an index outside 0 to the number of labelled segments is clamped.
    virtual void insertSegment(const std::string& name, std::shared_ptr<platform::Image> image, int index);
    virtual void appendSegment(const std::string& name, std::shared_ptr<platform::Image> image);
    // Label, image (the given one, else the default one, else unchanged), width, tag, scaling,
    // left alignment and the name as tooltip.
    virtual void setUpSegment(const std::string& name, std::shared_ptr<platform::Image> image, int index);

    // The platform's tracking, then click or double-click with the selected index.
    void mouseDown(const platform::Event& event) override;
    // The platform's step, then a click with the segment it chose.
    bool performKeyboardStep(int step, bool vertical) override;
    // Home and End likewise.
    bool performKeyboardLimit(bool toMaximum) override;
    // Space clicks the selected segment, as the pointer would: the handler hears a click on it.
    bool performKeyboardClick() override;

    platform::DragOperation draggingEntered(platform::DraggingInfo& info) override;
    // Selects the segment under the drag and reports it once per change of segment. A position
    // outside the segments is ignored.
    platform::DragOperation draggingUpdated(platform::DraggingInfo& info) override;
    bool performDragOperation(platform::DraggingInfo& info) override;

private:
    void initialize();

    double m_segmentWidth = 120;
    std::shared_ptr<platform::Image> m_defaultImage;
    std::function<void(const Event&)> m_eventHandler;
};

} // namespace VURIV
