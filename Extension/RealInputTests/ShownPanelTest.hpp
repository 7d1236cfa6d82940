#pragma once

// The panel shown in the host's windows on the real X server: where the panel's real-input tests start.
#include "PanelFixture.hpp"

#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

namespace panelTests {

class ShownPanelTest : public PanelTest {
protected:
    // Skips, saying why, where no real display could be had.
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        PanelTest::SetUp();
        showPanel();
        ASSERT_TRUE(platform::test::real::waitForWindow(*window->panelWindow()));
        ASSERT_TRUE(platform::test::real::waitForWindow(*window->timelineWindow()));
    }
};

} // namespace panelTests
