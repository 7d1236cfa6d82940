#pragma once

#include "Platform/AppKit/View.hpp"
#include "Platform/ProExtension/FCPXTimeline.hpp"

#include <memory>

namespace platform {

// The host's own timeline strip under the panel: the sequence, its playhead and the playhead's
// time. A click or drag moves the playhead; the space bar plays or stops. Main thread only.
class HostTimelineView : public View {
public:
    static std::shared_ptr<HostTimelineView> make(const Rect& frame, std::shared_ptr<FCPXTimeline> timeline);
    HostTimelineView(const Rect& frame, std::shared_ptr<FCPXTimeline> timeline);
    ~HostTimelineView() override;

    const std::shared_ptr<FCPXTimeline>& timeline() const { return m_timeline; }

    // The playhead's seconds from the sequence start at a point of this view, clamped to the sequence.
    double relativeSecondsAt(Point point) const;
    // The "m:ss.cc" text shown for seconds from the sequence start.
    static std::string timeText(double seconds);

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    void draw(const Rect& dirtyRect) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void keyDown(const Event& event) override;

private:
    class Observer;
    Rect stripRect() const;
    void moveTo(const Event& event);

    std::shared_ptr<FCPXTimeline> m_timeline;
    std::shared_ptr<Observer> m_observer;
};

} // namespace platform
