#pragma once

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Window.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace platform::test {

// A test with a titled window, shown and key, whose content view is a plain view of the window's
// size at the origin (window points are content points); the window is closed when the test ends.
class ShownWindowTest : public ::testing::Test {
protected:
    void showWindow(const Rect& frame);
    void TearDown() override;

    // Posts the events to the application and waits until it has handled them all.
    void deliver(const std::vector<std::shared_ptr<Event>>& events);

    std::shared_ptr<Application> app;
    std::shared_ptr<Window> window;
};

} // namespace platform::test
