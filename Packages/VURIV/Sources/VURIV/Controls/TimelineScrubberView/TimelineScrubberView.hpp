#pragma once

#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberLayer.hpp"

#include "QRVKTime/VisualMusicalTime.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace VURIV {

// The panel's strip-shaped timeline: maps a timeline of `duration` seconds onto its width, shows the
// playhead with the bar before it (the line kept whole inside the strip at both ends), a loop band and
// one marker per event, and lets the user scrub, with the mouse or the keyboard.
//
// Main thread only: a remote playhead reaches it there, one post at a time, through its owner (the
// panel's sync folds the moves that come meanwhile into one).
class TimelineScrubberView : public QRVKUI::LayerControl {
public:
    // What the user does while scrubbing; each carries the time under the pointer, in seconds.
    struct Event {
        enum class Kind { started, updated, completed };
        Kind kind;
        double time;

        bool operator==(const Event&) const = default;
    };
    using EventHandler = std::function<void(const Event&)>;

    TimelineScrubberView();
    explicit TimelineScrubberView(const platform::Rect& frame);
    explicit TimelineScrubberView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.TimelineScrubberView"; }

    const EventHandler& eventHandler() const { return m_eventHandler; }
    void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }

    const std::shared_ptr<TimelineScrubberLayer>& scrubberLayer() const { return m_scrubberLayer; }

    // Kept for the owner; the view itself never reads it.
    bool isPlaying() const { return m_isPlaying; }
    void setIsPlaying(bool playing) { m_isPlaying = playing; }

    // Any thread.
    bool isDragging() const;
    // The playhead's time in seconds. Any thread.
    double time() const;

    double duration() const { return m_duration; }
    // A negative value stores 0; a value that is not finite is refused (logged, nothing changes).
    // A positive duration on a view wider than 0 sets the scale to width ÷ duration.
    void setDuration(double duration);

    std::optional<double> loopStart() const { return m_loopStart; }
    // A point that is not finite is refused (logged, nothing changes).
    void setLoopStart(std::optional<double> start);
    std::optional<double> loopEnd() const { return m_loopEnd; }
    void setLoopEnd(std::optional<double> end);
    // Clears both loop points: the band is hidden.
    void clearSelection();

    // Replaces every marker by one per event, in list order.
    void setEvents(const std::vector<TimelineScrubberEventLayer::Event>& events);
    void clearEvents();

    // Moves the playhead from outside (a remote reply): ignored while the user drags, refused (logged)
    // when not finite; otherwise drawn at once.
    void update(double time);

    // The scale in use: points per second of timeline.
    double pixelsPerSecond() const { return m_visualTime.pixelsPerSecond(); }

    void setFrameSize(const platform::Size& size) override;
    // Disabled, the strip shows no playhead and no bar before it; enabled again, both come back.
    void setEnabled(bool enabled) override;
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    // Tab reaches an enabled strip. Left and Right move the playhead `keyboardStep` seconds, with Shift
    // a tenth of the timeline (never less than the plain step); Home and End to its start and end;
    // always within 0 to the duration. Each press (a held key's repeats too) reports started, updated
    // and completed at the new time, as a short scrub does; one that leaves the playhead where it
    // stands reports nothing. While the mouse drags, these keys do nothing; other keys, and every key
    // of a disabled strip, go on along the responder chain.
    bool acceptsKeyboardFocus() const override { return isEnabled() || acceptsFirstResponder(); }
    bool takesKeyboardOnClick() const override { return acceptsKeyboardFocus(); }
    void keyDown(const platform::Event& event) override;
    static constexpr double keyboardStep = 1;

    void updatePlayhead();
    void updateLoopPoints();
    void updateEventLayers();

private:
    void initialize();
    void scrub(double time, Event::Kind kind);
    double timeAt(const platform::Event& event) const;
    // Where a key would take the playhead; nothing for a key the strip does not use.
    std::optional<double> keyboardTarget(const platform::Event& event) const;

    EventHandler m_eventHandler;
    std::shared_ptr<TimelineScrubberLayer> m_scrubberLayer;
    bool m_isPlaying = false;
    QRVKTime::VisualMusicalTime m_visualTime { 30 };
    double m_duration = 60;
    std::optional<double> m_loopStart;
    std::optional<double> m_loopEnd;
    double m_time = 0;
    bool m_isDragging = false;
};

} // namespace VURIV
