#include "Platform/AppKit/FrameClock.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/ClipView.hpp"
#include "Platform/AppKit/DisplayLink.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/TimedTransition.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/ScopedBackend.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace platform;
using platform::test::spinMainLoopUntil;
using platform::test::spinMainLoopUntilQueuedWorkRan;

namespace {

constexpr double refresh = 1.0 / 60;

// A display link whose refreshes come when the test says, each on a thread of its own as a
// display's do.
class SimulatedLink : public CVDisplayLink {
public:
    CVReturn setOutputCallback(OutputCallback callback) override
    {
        std::lock_guard lock(m_mutex);
        m_callback = std::move(callback);
        return kCVReturnSuccess;
    }
    CVReturn start() override
    {
        std::lock_guard lock(m_mutex);
        m_running = true;
        return kCVReturnSuccess;
    }
    CVReturn stop() override
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        return kCVReturnSuccess;
    }
    bool running() const
    {
        std::lock_guard lock(m_mutex);
        return m_running;
    }
    // One refresh: the output callback runs once, on another thread. Returns whether it ran.
    bool refresh()
    {
        OutputCallback callback;
        {
            std::lock_guard lock(m_mutex);
            if (!m_running || !m_callback)
                return false;
            callback = m_callback;
        }
        std::thread([&] { callback(); }).join();
        return true;
    }

private:
    mutable std::mutex m_mutex;
    OutputCallback m_callback;
    bool m_running = false;
};

// Counts the times the window draws it.
class CountingLayer : public Layer {
public:
    int draws = 0;
    void drawInContext(GraphicsContext& context) override
    {
        ++draws;
        Layer::drawInContext(context);
    }
};

// The main screen's frame clock at rest, display links made by the test (or none), and animation
// time moved by hand.
class FrameClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared();
        // An earlier test's animation may still be ending on a real link.
        ASSERT_TRUE(spinMainLoopUntil([] { return !FrameClock::forScreen(nullptr).isRunning(); }));
        m_savedClock = AnimationClock::shared();
        m_time->setNow(10);
        AnimationClock::setShared(m_time);
        m_maker.emplace(std::make_shared<Maker>(*this));
    }
    void TearDown() override
    {
        m_maker.reset();
        AnimationClock::setShared(m_savedClock);
    }

    // Whether the one link made so far runs.
    bool linkRunning()
    {
        EXPECT_EQ(m_links.size(), 1u) << "one display link";
        return !m_links.empty() && m_links.back()->running();
    }
    // Animation time moves by one refresh, the link refreshes, and the frame it posted runs.
    void frame()
    {
        m_time->advance(refresh);
        ASSERT_EQ(m_links.size(), 1u) << "one display link";
        ASSERT_TRUE(m_links.back()->refresh()) << "the link runs";
        ASSERT_TRUE(spinMainLoopUntilQueuedWorkRan());
    }
    bool clockRunning() const { return FrameClock::forScreen(nullptr).isRunning(); }

    std::shared_ptr<ManualAnimationClock> m_time = std::make_shared<ManualAnimationClock>();
    std::vector<std::shared_ptr<SimulatedLink>> m_links;
    bool m_withLinks = true;

private:
    // Makes the test's links, or none while it has none.
    class Maker : public CVDisplayLink::Maker {
    public:
        explicit Maker(FrameClockTest& test)
            : m_test(test)
        {
        }
        std::shared_ptr<CVDisplayLink> make() override
        {
            if (!m_test.m_withLinks)
                return nullptr;
            auto link = std::shared_ptr<SimulatedLink>(new SimulatedLink());
            m_test.m_links.push_back(link);
            return link;
        }

    private:
        FrameClockTest& m_test;
    };

    std::optional<test::ScopedBackend<Maker>> m_maker;
    std::shared_ptr<AnimationClock> m_savedClock;
};

TEST_F(FrameClockTest, ATransitionStepsOnceAFrameAndEndsExactlyAtItsEnd)
{
    struct Case {
        double duration;
        int frames; // the first frame at or past the end
    } cases[] = { { 0.09, 6 }, { 0.125, 8 }, { 0.01, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        m_links.clear();
        const double begin = m_time->now();
        std::vector<double> steps;
        auto transition = TimedTransition::start(0.0, 100.0, c.duration, TimingFunction::linear,
            [&](const AnimatableValue& value) { steps.push_back(std::get<double>(value)); });
        EXPECT_TRUE(steps.empty()) << "no step before the first frame";
        for (int n = 1; n <= c.frames; ++n) {
            frame();
            ASSERT_EQ(steps.size(), std::size_t(n));
            if (n < c.frames) {
                EXPECT_NEAR(steps.back(), 100 * (m_time->now() - begin) / c.duration, 1e-9);
            }
        }
        EXPECT_EQ(steps.back(), 100.0) << "exactly the end value";
        EXPECT_TRUE(transition->isFinished());
        // Nobody waits now: the next refresh is the last, and steps nothing.
        frame();
        EXPECT_EQ(steps.size(), std::size_t(c.frames));
        EXPECT_FALSE(linkRunning());
        EXPECT_FALSE(clockRunning());
    }
}

TEST_F(FrameClockTest, TwoTransitionsAndARepaintShareOneLinkThatRefreshesThemTogether)
{
    auto window = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
    auto scrollView = std::make_shared<ScrollView>(Rect(0, 0, 300, 200));
    scrollView->setDocumentView(std::make_shared<View>(Rect(0, 0, 300, 2000)));
    window->contentView()->addSubview(scrollView);
    auto counted = std::make_shared<CountingLayer>();
    counted->setFrame(Rect(0, 0, 20, 20));
    window->contentView()->layer()->addSublayer(counted);
    window->orderFront();
    ASSERT_TRUE(spinMainLoopUntil([&] { return counted->draws > 0; }));
    ASSERT_TRUE(m_links.empty()) << "a window at rest needs no frames";

    // A layer animating for 12 refreshes, a window moving for 9 and a scroll for 6 (each ends between
    // two refreshes).
    auto fade = BasicAnimation::make("opacity");
    fade->fromValue = 0.0;
    fade->toValue = 1.0;
    fade->duration = 11.5 * refresh;
    counted->addAnimation(fade, "opacity");
    const Rect start = window->frame();
    const Rect end = start.offsetBy(101.25, 0); // 0.135 s
    window->setFrame(end, true, true);
    auto clip = scrollView->contentView();
    clip->animateScrollToPoint({ 0, 600 }, 5.5 * refresh);
    ASSERT_TRUE(window->isAnimatingFrame());
    ASSERT_TRUE(clip->isAnimatingScroll());

    double lastX = start.minX(), lastY = 0;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        const int draws = counted->draws;
        frame();
        EXPECT_FALSE(RunLoop::main().nextTimerDeadline()) << "no timer besides the link";
        if (n <= 9) {
            EXPECT_GT(window->frame().minX(), lastX) << "the window moved this frame";
            lastX = window->frame().minX();
        }
        if (n <= 6) {
            EXPECT_GT(clip->bounds().origin.y, lastY) << "the scroll moved this frame";
            lastY = clip->bounds().origin.y;
        }
        // The window shows the frame.
        ASSERT_TRUE(spinMainLoopUntil([&] { return counted->draws > draws; }));
    }
    EXPECT_EQ(window->frame(), end);
    EXPECT_FALSE(window->isAnimatingFrame());
    EXPECT_EQ(clip->bounds().origin, Point(0, 600));
    EXPECT_FALSE(clip->isAnimatingScroll());
    EXPECT_TRUE(counted->animationKeys().empty());
    frame();
    EXPECT_FALSE(linkRunning());
    EXPECT_FALSE(clockRunning());
    window->close();
}

TEST_F(FrameClockTest, AtRestNoLinkOrTimerRunsAndTheLastUserEndingStopsTheClock)
{
    auto window = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
    auto counted = std::make_shared<CountingLayer>();
    counted->setFrame(Rect(0, 0, 20, 20));
    window->contentView()->layer()->addSublayer(counted);
    window->orderFront();
    // Repaints of a window at rest are not paced by the clock.
    for (int i = 0; i < 3; ++i) {
        const int draws = counted->draws;
        window->contentView()->setNeedsDisplay(true);
        ASSERT_TRUE(spinMainLoopUntil([&] { return counted->draws > draws; }));
    }
    EXPECT_TRUE(m_links.empty());
    EXPECT_FALSE(clockRunning());
    EXPECT_FALSE(RunLoop::main().nextTimerDeadline());

    // A move ended by another frame before its own end: nobody waits, so the link stops at once.
    window->setFrame(window->frame().offsetBy(150, 0), true, true);
    frame();
    EXPECT_TRUE(linkRunning());
    window->setFrame(Rect(50, 60, 300, 200), true);
    EXPECT_FALSE(linkRunning());
    EXPECT_FALSE(clockRunning());
    EXPECT_FALSE(RunLoop::main().nextTimerDeadline());
    window->close();
}

TEST_F(FrameClockTest, WithoutADisplayLinkTheClockRunsFromTheMainLoopAtTheScreensRate)
{
    m_withLinks = false;
    std::vector<double> steps;
    auto transition = TimedTransition::start(0.0, 100.0, 0.1, TimingFunction::linear,
        [&](const AnimatableValue& value) { steps.push_back(std::get<double>(value)); });
    ASSERT_TRUE(clockRunning());
    auto deadline = RunLoop::main().nextTimerDeadline();
    ASSERT_TRUE(deadline);
    EXPECT_LE(*deadline, DispatchTime::now() + refresh);
    m_time->advance(0.05);
    ASSERT_TRUE(spinMainLoopUntil([&] { return !steps.empty(); }));
    EXPECT_NEAR(steps.back(), 50, 1e-9);
    m_time->advance(0.05);
    ASSERT_TRUE(spinMainLoopUntil([&] { return transition->isFinished(); }));
    EXPECT_EQ(steps.back(), 100.0);
    ASSERT_TRUE(spinMainLoopUntil([&] { return !clockRunning(); }));
    EXPECT_FALSE(RunLoop::main().nextTimerDeadline());
}

} // namespace
