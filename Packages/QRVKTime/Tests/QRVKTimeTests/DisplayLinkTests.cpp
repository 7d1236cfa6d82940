/*
 * Tests the display-link timers: DisplayLink itself, LegacyDisplayLinkTimer, which ticks on a
 * given dispatch queue, and DisplayLinkTimer, which is made for a window or screen and ticks on
 * the main thread. While a FaultyLinks object lives, a ScopedBackend installs a maker of
 * FaultyLink objects, so chosen link calls fail once each. The tests then see how each failure
 * surfaces: as a thrown platform::Error while a link is being made, or as a line caught by
 * LogCapture afterwards. Release tests wait for the TickLog's use_count to drop to 1 and for a
 * captured line naming the type, which shows the object and its handler are gone.
 */
#include "QRVKTime/Utilities/Timers/DisplayLink/DisplayLink.hpp"
#include "QRVKTime/Utilities/Timers/DisplayLink/DisplayLinkTimer.hpp"
#include "QRVKTime/Utilities/Timers/DisplayLink/LegacyDisplayLinkTimer.hpp"

#include "TimerTestSupport.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/ScopedBackend.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace QRVKTime;
using namespace QRVKTime::test;
using platform::CVDisplayLink;

namespace {

// Calls of a display link that fail, each once, as a display's link can.
struct Faults {
    // Each flag is armed by a test and consumed with exchange(false) on its first use. So it fails
    // exactly one call, and every later call reaches the real link.
    std::atomic<bool> create = false;
    std::atomic<bool> outputCallback = false;
    std::atomic<bool> display = false;
    std::atomic<bool> start = false;
    std::atomic<bool> stop = false;
};

// Each override returns a failure code when its flag is armed and otherwise forwards to
// CVDisplayLink's own call. A display failure returns kCVReturnInvalidDisplay, and the others
// return kCVReturnError.
class FaultyLink : public CVDisplayLink {
public:
    explicit FaultyLink(std::shared_ptr<Faults> faults)
        : m_faults(std::move(faults))
    {
    }
    platform::CVReturn setOutputCallback(OutputCallback callback) override
    {
        return m_faults->outputCallback.exchange(false) ? platform::kCVReturnError
                                                        : CVDisplayLink::setOutputCallback(std::move(callback));
    }
    platform::CVReturn setCurrentCGDisplay(platform::CGDirectDisplayID display) override
    {
        return m_faults->display.exchange(false) ? platform::kCVReturnInvalidDisplay
                                                 : CVDisplayLink::setCurrentCGDisplay(display);
    }
    platform::CVReturn start() override
    {
        return m_faults->start.exchange(false) ? platform::kCVReturnError : CVDisplayLink::start();
    }
    platform::CVReturn stop() override
    {
        return m_faults->stop.exchange(false) ? platform::kCVReturnError : CVDisplayLink::stop();
    }

private:
    // These flags are shared with FaultyLinks, so flags armed after the link exists still reach
    // it, as the start and stop test needs.
    std::shared_ptr<Faults> m_faults;
};

// While it lives, display links are made faulty: each fails the calls `faults()` names, once each.
class FaultyLinks {
public:
    // Arming a flag here affects links that are made later and links that already exist, because
    // all of them share these flags.
    Faults& faults() { return *m_faults; }

private:
    class Maker : public CVDisplayLink::Maker {
    public:
        explicit Maker(std::shared_ptr<Faults> faults)
            : m_faults(std::move(faults))
        {
        }
        std::shared_ptr<CVDisplayLink> make() override
        {
            // An armed create flag makes the maker return nullptr instead of a link.
            if (m_faults->create.exchange(false))
                return nullptr;
            return std::make_shared<FaultyLink>(m_faults);
        }

    private:
        std::shared_ptr<Faults> m_faults;
    };

    // This member is declared before m_maker, so it is initialised first. m_maker's initialiser
    // reads it.
    std::shared_ptr<Faults> m_faults = std::make_shared<Faults>();
    platform::test::ScopedBackend<Maker> m_maker { std::make_shared<Maker>(m_faults) };
};

// Each call makes a new queue with this label, and the legacy timer's creation log shows the same
// label.
std::shared_ptr<platform::DispatchQueue> tickQueue()
{
    return platform::DispatchQueue::make("DisplayLinkTests");
}

} // namespace

TEST(DisplayLink, FailuresWhileMakingTheLinkAreErrorsNamingTheStep)
{
    struct Case {
        // A pointer to a member, so that one loop can arm whichever flag a row names.
        std::atomic<bool> Faults::*fault;
        const char* text;
    };
    const Case cases[] = {
        { &Faults::create, "Failed to create timer" },
        { &Faults::outputCallback, "Failed to create timer with active display" },
        { &Faults::display, "Failed to connect to display" },
    };
    for (auto& c : cases) {
        // A new FaultyLinks for each case, so an unconsumed flag cannot leak into the next case.
        FaultyLinks links;
        links.faults().*c.fault = true;
        try {
            DisplayLink::make(tickQueue());
            // This line is reached only when make did not throw, which counts as a failure.
            ADD_FAILURE() << c.text;
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.localizedDescription(), c.text);
            EXPECT_EQ(error.code(), 1);
        }
    }
}

TEST(DisplayLink, StartAndStopActOnlyOnAChangeAndFailuresAreLogged)
{
    FaultyLinks links;
    auto link = DisplayLink::make(tickQueue());
    EXPECT_NEAR(link->timeInterval(), 1.0 / 60, 1e-4);
    // Suspending a link that never started changes nothing and leaves running false.
    link->suspend();
    EXPECT_FALSE(link->running());
    {
        links.faults().start = true;
        platform::test::LogCapture log;
        // This start consumes the armed fault. The failure is only logged, and running stays
        // false.
        link->start();
        EXPECT_TRUE(log.contains("Failed to start timer"));
        EXPECT_FALSE(link->running());
    }
    link->start();
    // A second start while running is expected to change nothing. The real link must be running
    // afterwards.
    link->start();
    EXPECT_TRUE(link->running());
    EXPECT_TRUE(link->displaylink()->isRunning());
    {
        links.faults().stop = true;
        platform::test::LogCapture log;
        // The stop fails and is logged, and the link still reports itself running, so the next
        // suspend tries again.
        link->suspend();
        EXPECT_TRUE(log.contains("Failed to stop timer"));
        EXPECT_TRUE(link->running());
    }
    link->suspend();
    EXPECT_FALSE(link->displaylink()->isRunning());
}

TEST(DisplayLink, ReleaseIsSafeInEveryStateAndStopsTheCallbacks)
{
    enum class Last { neverStarted, running, suspended, cancelled };
    // Each pass lets a link go from a different last state: never started, running, suspended or
    // cancelled.
    for (auto last : { Last::neverStarted, Last::running, Last::suspended, Last::cancelled }) {
        auto log = std::make_shared<TickLog>();
        platform::test::LogCapture capture;
        {
            auto link = DisplayLink::make(tickQueue());
            link->setCallback(handlerFor(log));
            if (last != Last::neverStarted) {
                link->start();
                ASSERT_TRUE(waitUntil([&] { return log->count >= 1; }));
            }
            if (last == Last::suspended)
                link->suspend();
            if (last == Last::cancelled)
                link->cancel();
        }
        // A tick in flight may hold the link a moment longer, so its release can land on the tick's thread.
        EXPECT_TRUE(waitUntil([&] { return log.use_count() == 1; })) << int(last);
        // The log line naming DisplayLink is waited for rather than checked at once, for the
        // reason given above.
        EXPECT_TRUE(waitUntil([&] { return capture.contains("* { DisplayLink }"); })) << int(last);
    }
}

TEST(LegacyDisplayLinkTimer, WithoutALinkItNeverTicksButStillSwitchesState)
{
    FaultyLinks links;
    links.faults().create = true;
    platform::test::LogCapture log;
    auto timer = LegacyDisplayLinkTimer::make(tickQueue());
    // A failed create is logged rather than thrown, and the timer is still returned.
    EXPECT_TRUE(log.contains("Failed to create timer"));
    EXPECT_TRUE(log.contains("Creating on DisplayLinkTests"));
    // With no link, the interval reads 0 and fps, read through TimerModel, is infinite.
    EXPECT_EQ(timer->timeInterval(), 0);
    EXPECT_TRUE(std::isinf(static_cast<TimerModel&>(*timer).fps()));
    // State still moves between resumed and suspended even though no tick can come.
    timer->resume();
    EXPECT_EQ(timer->state(), TimerState::resumed);
    timer->suspend();
    EXPECT_EQ(timer->state(), TimerState::suspended);
}

TEST(LegacyDisplayLinkTimer, AHandlerSetBeforeOrAfterResumeTicksOnTheQueue)
{
    for (bool before : { true, false }) {
        auto queue = tickQueue();
        auto timer = LegacyDisplayLinkTimer::make(queue);
        // Counts only ticks that run on the timer's own queue, so ticks on any other thread never
        // satisfy the wait.
        std::atomic<int> onQueue { 0 };
        auto handler = [&] {
            if (queue->isCurrent())
                ++onQueue;
        };
        if (before)
            timer->setEventHandler(handler);
        timer->resume();
        if (!before)
            timer->setEventHandler(handler);
        EXPECT_TRUE(waitUntil([&] { return onQueue >= 3; }));
        timer->dispose();
        // As with BasicTimer, dispose keeps the resumed state and clears the handler.
        EXPECT_EQ(timer->state(), TimerState::resumed);
        EXPECT_FALSE(timer->eventHandler());
    }
}

TEST(LegacyDisplayLinkTimer, ReleasingItRunningOrStoppedEndsItsTicks)
{
    for (bool running : { true, false }) {
        auto log = std::make_shared<TickLog>();
        platform::test::LogCapture capture;
        {
            auto timer = LegacyDisplayLinkTimer::make(tickQueue());
            timer->setEventHandler(handlerFor(log));
            timer->resume();
            ASSERT_TRUE(waitUntil([&] { return log->count >= 1; }));
            if (!running)
                timer->suspend();
        }
        // Unlike the DisplayLink case, the release line is expected as soon as the timer goes out
        // of scope. Only the handler's release is waited for.
        EXPECT_TRUE(capture.contains("* { DisplayLinkLegacyTimer }"));
        EXPECT_TRUE(waitUntil([&] { return log.use_count() == 1; }));
    }
}

TEST(DisplayLinkTimer, TicksAtAboutSixtyHertzOnTheMainThread)
{
    platform::Application::shared();
    auto window = platform::Window::make(platform::Rect(0, 0, 100, 100), { platform::StyleMask::titled });
    auto timer = DisplayLinkTimer::make(window);
    // The interval and fps the timer reports match 60 Hz.
    EXPECT_NEAR(timer->timeInterval(), 1.0 / 60, 1e-6);
    EXPECT_NEAR(timer->fps(), 60, 1e-3);
    auto log = std::make_shared<TickLog>();
    timer->setEventHandler(handlerFor(log));
    // A plain sixty-hertz main-loop timer beside it: a loaded machine that holds the main thread back
    // costs both the same frames, so the link is counted against it rather than against the clock.
    auto beside = std::make_shared<TickLog>();
    auto besideTimer
        = platform::RunLoopTimer::scheduledTimer(1.0 / 60, true, [beside](platform::RunLoopTimer&) { beside->tick(); });
    timer->resume();
    // A doubled resume must not double the tick rate, and the bounds below would catch that.
    timer->resume();
    ASSERT_TRUE(waitUntil([&] { return log->count >= 1; }));
    // Counted over about a second between ticks.
    ASSERT_TRUE(waitUntil([&] { return secondsBetween(log->snapshot().front(), Clock::now()) >= 1.0; }));
    auto times = log->snapshot();
    timer->suspend();
    besideTimer->invalidate();
    const auto besideTimes = beside->snapshot();
    const double linkTicks = static_cast<double>(times.size());
    // Counts only the beside timer's ticks between the link's first and last tick, so both counts
    // cover the same span.
    const auto besideTicks = static_cast<double>(std::count_if(besideTimes.begin(), besideTimes.end(),
        [&](Clock::time_point time) { return time >= times.front() && time <= times.back(); }));
    // There are ticks − 1 intervals over the span: 61 ticks over 1.0 s gives 60 Hz. The rate is
    // printed only.
    auto rate = (linkTicks - 1) / secondsBetween(times.front(), times.back());
    std::printf(
        "display-link timer: %.0f ticks, %.1f Hz; the timer beside it: %.0f ticks\n", linkTicks, rate, besideTicks);
    // Half or twice the rate would show here.
    EXPECT_GT(linkTicks, 0.75 * besideTicks - 2);
    EXPECT_LT(linkTicks, 1.35 * besideTicks + 2);
    EXPECT_EQ(log->onMainThread, log->count.load());
    EXPECT_GT(timer->timestamp(), 0);

    int ticks = log->count;
    // Once suspended, no tick may come in the next 0.1 s.
    letTimePass(0.1);
    EXPECT_EQ(log->count, ticks);
    timer->dispose();
    // After dispose, fps, interval and timestamp all read 0.
    EXPECT_EQ(timer->fps(), 0);
    EXPECT_EQ(timer->timeInterval(), 0);
    EXPECT_EQ(timer->timestamp(), 0);
}

TEST(DisplayLinkTimer, AResumedTimerLivesOnUntilDisposedAndAStoppedOneGoesWithItsOwner)
{
    platform::Application::shared();
    auto screen = platform::Screen::main();
    std::weak_ptr<DisplayLinkTimer> weak;
    auto log = std::make_shared<TickLog>();
    {
        auto timer = DisplayLinkTimer::make(screen);
        weak = timer;
        timer->setEventHandler(handlerFor(log));
        timer->resume();
    }
    // The owner's pointer is gone, yet ticks keep coming and the weak pointer still locks, so the
    // resumed timer is held elsewhere.
    ASSERT_TRUE(waitUntil([&] { return log->count >= 3; }));
    ASSERT_FALSE(weak.expired());
    weak.lock()->dispose();
    // Dispose alone ends its life at once and releases the handler's capture of the log.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(log.use_count(), 1);

    platform::test::LogCapture capture;
    {
        auto timer = DisplayLinkTimer::make(screen);
        weak = timer;
        timer->setEventHandler(handlerFor(log));
        timer->resume();
        // Resumed and then suspended, this timer goes away as soon as its owner lets go, and it
        // logs its release.
        timer->suspend();
    }
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(capture.contains("* { DisplayLinkTimer }"));
}
