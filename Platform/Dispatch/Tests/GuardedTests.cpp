#include "Platform/Dispatch/Guarded.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

using namespace platform;

namespace {

using Handler = Guarded<std::function<void()>>;

// Reads the handler it was captured in when it goes away, as an owner does whose last reference the
// handler held.
struct ReadsBackOnRelease {
    std::shared_ptr<Handler> handler;
    ~ReadsBackOnRelease() { handler->get(); }
};

} // namespace

TEST(Guarded, AReplacedHandlerIsReleasedAfterTheLock)
{
    auto handler = std::make_shared<Handler>();
    handler->set([owner = std::make_shared<ReadsBackOnRelease>(ReadsBackOnRelease { handler })] {});
    // On another thread with a bounded wait, so that a release under the lock fails the test instead
    // of hanging it.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread([handler, done] {
        handler->set(nullptr);
        done->set_value();
    }).detach();
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "deadlocked";
    EXPECT_FALSE(handler->get());
}
