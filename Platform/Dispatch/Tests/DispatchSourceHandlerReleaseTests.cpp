#include "Platform/Dispatch/DispatchSource.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace platform;

namespace {

// Calls into the source when it goes away, as an owner captured by a handler does when the
// handler's release drops the owner's last reference and the owner cancels its source.
struct CallsBackOnRelease {
    DispatchSourceTimer* source = nullptr;
    ~CallsBackOnRelease()
    {
        if (source)
            source->cancel();
    }
};

// Runs `step` on another thread with a bounded wait, so a deadlock fails the test instead of hanging it.
bool finishesInTime(std::function<void()> step)
{
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread([done, step = std::move(step)] {
        step();
        done->set_value();
    }).detach();
    return finished.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

} // namespace

TEST(DispatchSourceTimer, AHandlerReleasedByReplacementOrCancelMayCallBackIntoTheSource)
{
    for (bool byCancel : { false, true }) {
        SCOPED_TRACE(byCancel ? "cancel" : "replacement");
        auto source = DispatchSourceTimer::make(DispatchQueue::make("test.release"));
        auto owner = std::make_shared<CallsBackOnRelease>();
        owner->source = source.get();
        source->setEventHandler([owner] {});
        owner.reset();
        // The step holds the source too: when it deadlocks, the source outlives the test.
        bool finished = finishesInTime([source, byCancel] {
            if (byCancel)
                source->cancel();
            else
                source->setEventHandler(nullptr);
        });
        ASSERT_TRUE(finished) << "deadlocked";
        EXPECT_TRUE(source->isCancelled());
        source->resume();
    }
}
