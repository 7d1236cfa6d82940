#pragma once

// The panel shown on the real X server and connected to a recording main application, its window
// holding the keyboard: where the real-input tests of the panel's keyboard start.
#include "PanelFixture.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/SearchActionViewController.hpp"
#include "MUVXPC/ServiceClient.hpp"
#include "VURIV/Buttons/ImageButton.hpp"

#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace panelTests {

class ConnectedPanelTest : public PanelTest {
protected:
    // Skips, saying why, where no real display could be had.
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        PanelTest::SetUp();
        showPanel();
        // The panel readies its play button a moment after it loaded; the keys start once it has, so
        // that it takes no keyboard from under them.
        ASSERT_TRUE(platform::test::spinMainLoopUntil(
            [&] { return window->panelWindow()->firstResponder() == panel->playButton; }, 20));
        // Connected, so that the search field is enabled.
        model = std::make_shared<RecordingModel>();
        client = connect(model);
        ASSERT_TRUE(platform::test::spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
        panelWindow = window->panelWindow();
        ASSERT_TRUE(platform::test::real::showAndFocus(*panelWindow));
        search = panel->searchActionView->controller();
    }
    void TearDown() override
    {
        client.reset();
        PanelTest::TearDown();
    }

    platform::test::LogCapture quiet;
    std::shared_ptr<RecordingModel> model;
    std::shared_ptr<MUVXPC::ServiceClient> client;
    std::shared_ptr<platform::Window> panelWindow;
    std::shared_ptr<MUVFCPXWorkflowExtensionUI::SearchActionViewController> search;
};

} // namespace panelTests
