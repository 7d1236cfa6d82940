/*
 * Checks that TimerFactory builds a suspended timer with no handler for each TimerType case, and
 * that the timer reports the same type back. Also checks that TimerType equality compares the case
 * and every parameter, including the QoS relative priority. Finally it checks that the factory's
 * frame intervals give exact frame rates, and that resuming a timer with no handler does nothing
 * harmful.
 */
#include "QRVKTime/Utilities/Timers/BasicTimer.hpp"
#include "QRVKTime/Utilities/Timers/OneShotTimer.hpp"
#include "QRVKTime/Utilities/Timers/RepeatingTimer.hpp"
#include "QRVKTime/Utilities/Timers/TimerFactory.hpp"

#include "TimerTestSupport.hpp"

#include <gtest/gtest.h>

using namespace QRVKTime;
using platform::DispatchQoS;
using TimerType = TimerFactory::TimerType;

namespace {

// Recovers the TimerType by trying each concrete timer class in turn. Any other TimerModel gives
// nullopt, which never equals a real type, so the caller's check fails.
std::optional<TimerType> timerTypeOf(const std::shared_ptr<TimerModel>& timer)
{
    if (auto basic = std::dynamic_pointer_cast<BasicTimer>(timer))
        return basic->timerType();
    if (auto oneShot = std::dynamic_pointer_cast<OneShotTimer>(timer))
        return oneShot->timerType();
    if (auto repeating = std::dynamic_pointer_cast<RepeatingTimer>(timer))
        return repeating->timerType();
    return std::nullopt;
}

} // namespace

TEST(TimerFactory, MakesASuspendedTimerOfTheKindAskedThatDescribesItselfAlike)
{
    // One entry per case, with a zero last argument and a non-default QoS relative priority (-4)
    // mixed in, so the factory must carry every parameter through.
    const TimerType types[] = {
        TimerType::repeating(0.5, DispatchQoS::default_(), 100),
        TimerType::repeating(0.1, DispatchQoS::userInteractive(), 0),
        TimerType::basic(0.25, 20),
        TimerType::oneShot(1, DispatchQoS { platform::QoSClass::utility, -4 }),
    };
    for (const auto& type : types) {
        auto timer = TimerFactory::createTimer(type);
        ASSERT_TRUE(timer);
        EXPECT_EQ(timer->state(), TimerState::suspended);
        EXPECT_FALSE(timer->eventHandler());
        EXPECT_EQ(timerTypeOf(timer), type);
    }
    // A 0.5 s interval gives fps 1 / 0.5 = 2.0.
    auto timer = TimerFactory::createTimer(types[0]);
    EXPECT_EQ(timer->timeInterval(), 0.5);
    EXPECT_EQ(timer->fps(), 2.0);
}

TEST(TimerFactory, TimerTypesAreEqualOnlyForTheSameCaseAndParameters)
{
    EXPECT_EQ(TimerType::basic(1, 100), TimerType::basic(1, 100));
    EXPECT_NE(TimerType::basic(1, 100), TimerType::basic(1, 50));
    EXPECT_NE(TimerType::oneShot(1, DispatchQoS::default_()), TimerType::repeating(1, DispatchQoS::default_(), 0));
    // The same QoS class with relative priority -1 instead of the default counts as a different
    // type.
    EXPECT_NE(TimerType::oneShot(1, DispatchQoS::default_()),
        TimerType::oneShot(1, DispatchQoS { platform::QoSClass::default_, -1 }));
}

TEST(TimerFactory, FrameIntervalsAreExactFramesOfSixtyAndThirty)
{
    // Exact equality: a timer built from 1.0 / 60 must report exactly 60.0, so fps is the plain
    // reciprocal of the interval.
    EXPECT_EQ(TimerFactory::fps60(), 1.0 / 60);
    EXPECT_EQ(TimerFactory::fps30(), 1.0 / 30);
    EXPECT_EQ(TimerFactory::createTimer(TimerType::basic(TimerFactory::fps60(), 0))->fps(), 60.0);
    EXPECT_EQ(TimerFactory::createTimer(TimerType::repeating(TimerFactory::fps30(), DispatchQoS::default_(), 0))->fps(),
        30.0);
}

TEST(TimerFactory, ResumingBeforeAHandlerIsAssignedCallsNothing)
{
    for (const auto& type : { TimerType::repeating(0.01, DispatchQoS::default_(), 0), TimerType::basic(0.01, 0),
             TimerType::oneShot(0.01, DispatchQoS::default_()) }) {
        auto timer = TimerFactory::createTimer(type);
        timer->resume();
        EXPECT_EQ(timer->state(), TimerState::resumed);
        // With a 0.01 s interval, 0.03 s of main-loop time lets about three ticks come due with no
        // handler to call.
        QRVKTime::test::letTimePass(0.03);
        // Suspending returns each timer to the state it was made in before it goes out of scope.
        timer->suspend();
    }
}
