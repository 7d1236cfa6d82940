#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/ScopedBackend.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

std::mutex g_writtenMutex;
std::vector<std::string> g_written;

void record(const std::string& line)
{
    std::lock_guard lock(g_writtenMutex);
    g_written.push_back(line);
}

std::vector<std::string> takeWritten()
{
    std::lock_guard lock(g_writtenMutex);
    return std::exchange(g_written, {});
}

} // namespace

// A flood's last occurrences are told too: once the interval passes (a timer), or at the end of their
// cause, with their count, and a line that folds occurrences of differing lines says so.
TEST(PacedLog, WhatIsHeldBackIsWrittenWhenTheIntervalPassesOrAtTheEnd)
{
    test::ScopedBackend pacing(std::make_shared<test::HeldPacing>());
    // Each step: a line written ("" for none), the clock moved on, the timer fired or the log ended.
    enum class Step { write, advanceHalf, fire, end };
    struct Case {
        const char* name;
        std::vector<std::pair<Step, std::string>> steps;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "alone", { { Step::write, "a" }, { Step::fire, "" }, { Step::end, "" } }, { "a" } },
        { "held back, then the interval passes",
            { { Step::write, "a" }, { Step::write, "a" }, { Step::write, "a" }, { Step::advanceHalf, "" },
                { Step::fire, "" }, { Step::advanceHalf, "" }, { Step::fire, "" }, { Step::end, "" } },
            { "a", "a (2 like it since the last such line)" } },
        { "one held back, at the end", { { Step::write, "a" }, { Step::write, "a" }, { Step::end, "" } },
            { "a", "a" } },
        { "differing lines folded",
            { { Step::write, "a" }, { Step::write, "b" }, { Step::write, "c" }, { Step::end, "" } },
            { "a", "b (2 of its kind since the last such line, not all for the same reason)" } },
        { "the next line speaks for those held back",
            { { Step::write, "a" }, { Step::write, "a" }, { Step::advanceHalf, "" }, { Step::advanceHalf, "" },
                { Step::write, "a" }, { Step::fire, "" }, { Step::end, "" } },
            { "a", "a (1 more like it since the last such line)" } },
        { "the next line, of another reason",
            { { Step::write, "a" }, { Step::write, "b" }, { Step::advanceHalf, "" }, { Step::advanceHalf, "" },
                { Step::write, "a" }, { Step::end, "" } },
            { "a", "a (1 more of its kind since the last such line, not all for the same reason)" } },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        pacing->fire();
        takeWritten();
        {
            PacedLog log(record);
            for (const auto& [step, line] : each.steps) {
                switch (step) {
                case Step::write:
                    log.write(line);
                    break;
                case Step::advanceHalf:
                    pacing->advance(500ms);
                    break;
                case Step::fire:
                    pacing->fire();
                    break;
                case Step::end:
                    log.flush();
                    break;
                }
            }
        }
        EXPECT_EQ(takeWritten(), each.expected);
    }
}

// A line whose writer runs out of memory is left out: the caller goes on, and so does a flush at an end
// (a destructor's, which may not throw), and the next line is written. Before, the want went to the
// caller: a link's registration answer, which logs first, was dropped with it.
TEST(PacedLog, ALineWhoseWriterRunsOutOfMemoryIsLeftOut)
{
    test::ScopedBackend pacing(std::make_shared<test::HeldPacing>());
    bool failing = true;
    std::vector<std::string> written;
    PacedLog log([&](const std::string& line) {
        if (failing)
            throw std::bad_alloc();
        written.push_back(line);
    });
    EXPECT_NO_THROW(log.write("a")); // written at once
    EXPECT_NO_THROW(log.write("b")); // held back
    EXPECT_NO_THROW(log.flush());
    failing = false;
    pacing->advance(1s);
    log.write("c");
    EXPECT_EQ(written, std::vector<std::string>({ "c" }));
}

// The timer is asked for the time left of the interval, and once only while it waits.
TEST(PacedLog, TheTimerWaitsForWhatIsLeftOfTheInterval)
{
    test::ScopedBackend pacing(std::make_shared<test::HeldPacing>());
    PacedLog log(record);
    log.write("a");
    pacing->advance(300ms);
    log.write("a");
    log.write("a");
    EXPECT_EQ(pacing->takeDelays(), std::vector<LogPacing::Duration>({ LogPacing::Duration(700ms) }));
    pacing->advance(200ms);
    EXPECT_EQ(pacing->fire(), 1u);
    EXPECT_EQ(pacing->takeDelays(), std::vector<LogPacing::Duration>({ LogPacing::Duration(500ms) }));
    log.flush();
    takeWritten();
}

// A log that outlives the hasty pacing of one test (a process-wide one) holds nothing back under the next
// test's, however many looks each clock had before the line.
TEST(PacedLog, ALogThatOutlivesAHastyPacingHoldsNothingBackUnderTheNext)
{
    PacedLog log(record);
    takeWritten();
    for (const char* line : { "a", "b" }) {
        test::ScopedBackend pacing(std::make_shared<test::HastyPacing>());
        pacing->now();
        pacing->now();
        log.write(line);
    }
    EXPECT_EQ(takeWritten(), std::vector<std::string>({ "a", "b" }));
}

// A log that outlives the pacing a test held (a process-wide one) is not left waiting for a timer that
// went: what it held back is written when that pacing goes, and it is paced afresh afterwards.
TEST(PacedLog, ALogThatOutlivesAHeldPacingIsNotLeftWaiting)
{
    PacedLog log(record);
    takeWritten();
    {
        test::ScopedBackend pacing(std::make_shared<test::HeldPacing>());
        log.write("a");
        log.write("a");
    }
    EXPECT_EQ(takeWritten(), std::vector<std::string>({ "a", "a" }));
    test::ScopedBackend pacing(std::make_shared<test::HeldPacing>());
    log.write("b");
    log.write("b");
    EXPECT_EQ(pacing->takeDelays().size(), 1u);
    log.flush();
    takeWritten();
}

namespace {

void writeToStandardError(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

// A log that lives as long as the process, as the link's sockets' do, holds back a line and the program
// finishes well within the interval.
void finishHoldingALineBack()
{
    static PacedLog* log = new PacedLog(writeToStandardError);
    log->write("dropped");
    log->write("dropped");
    finishBackgroundWork(0);
    std::_Exit(0);
}

} // namespace

// What a log still holds back when the program finishes is told then, not lost with its timer.
TEST(PacedLogDeathTest, TheFinishWritesWhatIsHeldBack)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(finishHoldingALineBack(), ::testing::ExitedWithCode(0), ::testing::MatchesRegex("dropped\ndropped\n"));
}
