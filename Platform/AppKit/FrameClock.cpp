#include "Platform/AppKit/FrameClock.hpp"

#include "Platform/AppKit/DisplayLink.hpp"
#include "Platform/AppKit/Screen.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Log/NeverDestroyed.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <utility>

namespace platform {

namespace detail {

    struct FrameWait {
        std::function<void()> callback;
        // Cleared once the wait has run or been taken back.
        FrameClock* clock = nullptr;
    };

} // namespace detail

// MARK: - FrameRequest

FrameRequest::FrameRequest(std::shared_ptr<detail::FrameWait> wait)
    : m_wait(std::move(wait))
{
}

FrameRequest& FrameRequest::operator=(FrameRequest&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_wait = std::move(other.m_wait);
    }
    return *this;
}

FrameRequest::~FrameRequest()
{
    cancel();
}

bool FrameRequest::isPending() const
{
    return m_wait && m_wait->clock;
}

void FrameRequest::cancel()
{
    auto wait = std::exchange(m_wait, nullptr);
    if (!wait || !wait->clock)
        return;
    auto* clock = std::exchange(wait->clock, nullptr);
    std::erase(clock->m_waits, wait);
    // Released after the clock forgot it: its captures may own other requests.
    auto released = std::exchange(wait->callback, nullptr);
    clock->waitEnded();
}

// MARK: - FrameClock

// One per run of the display link: a frame it posted after it was stopped finds another posting
// current and is dropped. The link's thread only swaps the flag.
struct FrameClock::Posting {
    std::atomic<bool> posted = false;
};

FrameClock::FrameClock(double refreshRate, std::uint32_t display)
    : m_refreshRate(refreshRate > 0 ? refreshRate : 60)
    , m_display(display)
{
}

FrameClock::~FrameClock()
{
    stop();
}

FrameClock& FrameClock::forScreen(const std::shared_ptr<Screen>& given)
{
    auto screen = given ? given : Screen::main();
    const auto screens = Screen::screens();
    std::uint32_t display = 0;
    for (std::size_t i = 0; screen && i < screens.size(); ++i)
        if (*screens[i] == *screen)
            display = static_cast<std::uint32_t>(i);
    // Made once per screen: requests and the links' threads may outlive any owner.
    static NeverDestroyed<std::map<std::string, std::shared_ptr<FrameClock>>> clocks;
    auto& clock = (*clocks)[screen ? screen->localizedName() : std::string()];
    if (!clock)
        clock = std::shared_ptr<FrameClock>(new FrameClock(screen ? screen->refreshRate() : 60, display));
    return *clock;
}

FrameRequest FrameClock::requestFrame(std::function<void()> callback)
{
    auto wait = std::make_shared<detail::FrameWait>();
    wait->callback = std::move(callback);
    wait->clock = this;
    m_waits.push_back(wait);
    start();
    return FrameRequest(std::move(wait));
}

void FrameClock::start()
{
    if (isRunning())
        return;
    m_posting = std::make_shared<Posting>();
    std::weak_ptr<FrameClock> weak = weak_from_this();
    if (auto link = CVDisplayLink::createWithActiveCGDisplays()) {
        // The link's thread posts one frame at a time: refreshes that come while the main thread is
        // busy merge into the frame already posted.
        auto output = [weak, posting = m_posting] {
            if (!posting->posted.exchange(true))
                DispatchQueue::main()->async([weak, posting] {
                    posting->posted = false;
                    auto clock = weak.lock();
                    if (clock && clock->m_posting == posting)
                        clock->frame();
                });
            return kCVReturnSuccess;
        };
        if (link->setCurrentCGDisplay(m_display) == kCVReturnSuccess
            && link->setOutputCallback(std::move(output)) == kCVReturnSuccess && link->start() == kCVReturnSuccess) {
            m_link = std::move(link);
            return;
        }
    }
    // No link for this screen (no display found, or it failed): frames at the screen's rate from the
    // main run loop instead.
    m_timer = RunLoopTimer::scheduledTimer(1.0 / m_refreshRate, true, [weak](RunLoopTimer&) {
        if (auto clock = weak.lock())
            clock->frame();
    });
}

void FrameClock::stop()
{
    m_posting.reset();
    if (auto timer = std::exchange(m_timer, nullptr))
        timer->invalidate();
    if (auto link = std::exchange(m_link, nullptr)) {
        link->stop();
        link->setOutputCallback(nullptr);
        // Released here: its thread ends with it.
    }
}

void FrameClock::frame()
{
    // Nobody waited through a whole frame: the clock rests until the next request.
    if (m_waits.empty()) {
        stop();
        return;
    }
    // Requests made while these run wait for the next frame.
    auto due = std::exchange(m_waits, {});
    ++m_framesRunning;
    for (auto& wait : due) {
        if (wait->clock != this)
            continue; // taken back by an earlier callback of this frame
        wait->clock = nullptr;
        auto callback = std::exchange(wait->callback, nullptr);
        callback();
    }
    --m_framesRunning;
}

void FrameClock::waitEnded()
{
    // The last wait taken back outside a frame: no frame is wanted any more. Within a frame, the
    // frame after it decides.
    if (m_waits.empty() && m_framesRunning == 0)
        stop();
}

} // namespace platform
