#pragma once

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace platform::test {

// A test with a titled window, shown and key, whose events go through the application as a person's
// would; the window is closed when the test ends.
class ShownWindowTest : public ::testing::Test {
protected:
    // Makes and shows the window at `frame`; its content view is `content`, or else a plain view of
    // the window's size at the origin (window points are then content points).
    void showWindow(const Rect& frame, std::shared_ptr<View> content = nullptr);
    void TearDown() override;

    // Posts the events to the application and waits until it has handled them all.
    void deliver(const std::vector<std::shared_ptr<Event>>& events);

    std::shared_ptr<Application> app;
    std::shared_ptr<Window> window;
};

} // namespace platform::test
