#include "Platform/XPC/Detail/XPCWaitLook.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::detail;
using namespace std::chrono_literals;

namespace {

using Clock = XPCWaitLook::Clock;

// One wait: how long after the last one ended it starts, how long it takes, whether it is answered.
struct Wait {
    std::chrono::microseconds after;
    std::chrono::microseconds took;
    bool answered = true;
};
constexpr Wait quick { 100us, 10us };
constexpr Wait slow { 100us, 200us }; // a look during it is in vain
constexpr Wait unanswered { 100us, 10us, false };
constexpr Wait afterASleepingPeer { 2ms, 10us };

struct LookCase {
    std::string name;
    std::vector<Wait> waits;
    std::vector<std::chrono::microseconds> looks; // how long each wait looks
    bool processorsFree = true;
    std::chrono::microseconds deadline = 1s; // from each wait's start
};

} // namespace

// The look's rules on a made-up clock: when a wait looks for its answer before sleeping, and for how
// long.
TEST(XPCWaitLook, LooksOnlyAfterAQuickAnswerAMomentAgoAndBacksOffAfterLooksInVain)
{
    const std::vector<LookCase> cases {
        { "the first wait sleeps at once, then one after a quick answer looks 50 µs", { quick, quick, quick },
            { 0us, 50us, 50us } },
        { "a look never passes the deadline", { quick, quick }, { 0us, 20us }, true, 20us },
        { "nor looks after a slow answer or none", { slow, quick, unanswered, quick }, { 0us, 0us, 50us, 0us } },
        { "nor once the peer went quiet for a millisecond", { quick, afterASleepingPeer }, { 0us, 0us } },
        { "nor where the processors are busy", { quick, quick }, { 0us, 0us }, false },
        { "each look in vain in a row lets twice as many chances pass; one in time starts again",
            { quick, slow, quick, quick, slow, quick, quick, quick, quick, quick, slow, quick },
            { 0us, 50us, 0us, 0us, 50us, 0us, 0us, 0us, 0us, 50us, 50us, 0us } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        XPCWaitLook look([&](Clock::time_point) { return test.processorsFree; });
        auto now = Clock::time_point {} + 1h;
        ASSERT_EQ(test.waits.size(), test.looks.size());
        for (std::size_t i = 0; i < test.waits.size(); ++i) {
            const auto& wait = test.waits[i];
            const auto start = now + wait.after;
            EXPECT_EQ(look.lookUntil(start, start + test.deadline) - start, test.looks[i]) << "wait " << i;
            now = start + wait.took;
            look.waited(start, now, wait.answered);
        }
    }
}

// Whether the processors seem free, on made-up readings a question a millisecond: read again every
// 16 questions, free where the thread may run on more than one and waited for one less than an eighth
// of the time since the last reading.
TEST(XPCProcessorWatch, FreeOnlyWithMoreThanOneProcessorAndLittleTimeWaitedForOne)
{
    struct Case {
        std::string name;
        int processors;
        std::vector<std::optional<std::chrono::nanoseconds>> waited; // at each reading
        std::vector<bool> free; // from each reading on
    };
    const std::vector<Case> cases {
        { "free after two readings 16 ms apart with 1 ms waited", 2, { 0ms, 1ms, 2ms }, { false, true, true } },
        { "busy from an eighth of the time waited", 2, { 0ms, 2ms, 6ms }, { false, false, false } },
        { "never with one processor", 1, { 0ms, 0ms }, { false, false } },
        { "never without a reading before", 4, { std::nullopt, 0ms, 0ms }, { false, false, true } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::size_t readings = 0;
        XPCProcessorWatch watch([&] {
            auto waited = readings < test.waited.size() ? test.waited[readings] : std::nullopt;
            ++readings;
            return XPCProcessorWatch::Reading { test.processors, waited };
        });
        auto now = Clock::time_point {} + 1h;
        for (std::size_t reading = 0; reading < test.free.size(); ++reading) {
            for (int question = 0; question < XPCProcessorWatch::questionsAReading; ++question) {
                EXPECT_EQ(watch.seemFree(now), test.free[reading])
                    << "reading " << reading << ", question " << question;
                now += 1ms;
            }
            EXPECT_EQ(readings, reading + 1);
        }
    }
}
