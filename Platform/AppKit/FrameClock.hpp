#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class CVDisplayLink;
class FrameClock;
class RunLoopTimer;
class Screen;

namespace detail {
    struct FrameWait;
}

// A wait for one frame of a FrameClock. Destroying it, or cancel(), takes the wait back: its callback
// never runs afterwards. Move-only.
class FrameRequest {
public:
    FrameRequest() = default;
    FrameRequest(FrameRequest&& other) noexcept = default;
    FrameRequest& operator=(FrameRequest&& other) noexcept;
    ~FrameRequest();

    // Waiting for its frame: made and neither run nor cancelled.
    bool isPending() const;
    void cancel();

private:
    friend class FrameClock;
    explicit FrameRequest(std::shared_ptr<detail::FrameWait> wait);
    std::shared_ptr<detail::FrameWait> m_wait;
};

// The frames that animation and repaint wait for: one clock per screen, driven by the screen's
// display link, or by a run-loop timer at the screen's rate where the screen has no link. It runs
// only while someone waits: a request asks for the next frame, which runs every request made
// before it once, on the main thread; a request made during a frame waits for the next one. A frame
// that finds nobody waiting stops the clock (the frame after a finished animation, which a repaint
// that animation asked for may still want). Main thread only; the link's own thread only posts.
class FrameClock : public std::enable_shared_from_this<FrameClock> {
public:
    // The clock of `screen`, or of the main screen for nullptr.
    static FrameClock& forScreen(const std::shared_ptr<Screen>& screen);

    // Runs `callback` once at the next frame, unless the request is taken back first.
    [[nodiscard]] FrameRequest requestFrame(std::function<void()> callback);

    // Frames are coming: the display link or the timer runs.
    bool isRunning() const { return m_link || m_timer; }

    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

private:
    friend class FrameRequest;
    struct Posting;
    explicit FrameClock(double refreshRate, std::uint32_t display);
    void start();
    void stop();
    void frame();
    void waitEnded();

    double m_refreshRate;
    std::uint32_t m_display;
    std::vector<std::shared_ptr<detail::FrameWait>> m_waits;
    int m_framesRunning = 0;
    std::shared_ptr<Posting> m_posting;
    std::shared_ptr<CVDisplayLink> m_link;
    std::shared_ptr<RunLoopTimer> m_timer;
};

} // namespace platform
