#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Qt/AppKit/Detail/QtRunLoopDriver.hpp"
#include "Platform/Qt/Graphics/Detail/GuiApplication.hpp"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

using namespace platform;

namespace {

// The next allocation through operator new on this thread fails; the toolkit's own threads go on.
thread_local bool t_failNext = false;

} // namespace

// This program's own operator new, which can be made to fail: the program holds only tests that need it,
// so that the others keep the sanitizer's own (and its check of each delete against its new).
void* operator new(std::size_t size)
{
    if (!std::exchange(t_failNext, false)) {
        if (void* block = std::malloc(size ? size : 1))
            return block;
    }
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::exchange(t_failNext, false) ? nullptr : std::malloc(size ? size : 1);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

// A wake of the main thread that memory ran out for, as the toolkit's event for it was made, is not
// counted as posted: the next one wakes it, and the main thread runs what waits for it (a stop, say).
TEST(RunLoopDriverOutOfMemory, AWakeThatCouldNotBePostedLeavesTheNextOneToWakeTheMainThread)
{
    ASSERT_TRUE(qt::ensureGuiApplication());
    // Not the main run loop's driver: only what it is told to wake for serves the loop.
    qt::QtRunLoopDriver driver;
    driver.wake();
    QCoreApplication::processEvents();
    bool ran = false;
    RunLoop::main().perform([&] { ran = true; });

    t_failNext = true;
    EXPECT_THROW(driver.wake(), std::bad_alloc);
    EXPECT_FALSE(ran);
    driver.wake();
    QCoreApplication::processEvents();

    EXPECT_TRUE(ran);
}
