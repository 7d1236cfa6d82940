// The panel's search field under a real right-click: its menu opens at once, in search mode and in
// trigger mode, though the keyboard was elsewhere, and the field takes the keyboard.
#include "ConnectedPanelTest.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/SearchActionViewController.hpp"
#include "MUVXPC/ServiceClient.hpp"
#include "VURIV/Buttons/ImageButton.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"

#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/ShownPopups.hpp"

#include <gtest/gtest.h>

using namespace platform;
namespace real = platform::test::real;

namespace {

class PanelFieldMenuRealInputTest : public panelTests::ConnectedPanelTest { };

} // namespace

// With the keyboard on the scrubber, a right-click on the search field opens the field's menu at once
// and gives the field the keyboard, in either mode.
TEST_F(PanelFieldMenuRealInputTest, ARightClickOnTheSearchFieldOpensItsMenuAtOnceInEitherMode)
{
    auto& scrubber = *panel->timelineScrubberView;
    auto field = search->searchField;
    for (const bool triggerMode : { false, true }) {
        SCOPED_TRACE(triggerMode ? "trigger mode" : "search mode");
        ASSERT_TRUE(real::clickAndSettle(triggerMode ? *search->triggerModeButton : *search->searchModeButton));
        ASSERT_EQ(search->triggerMode(), triggerMode);
        ASSERT_TRUE(real::clickAndSettle(scrubber));
        ASSERT_EQ(panelWindow->firstResponder(), panel->timelineScrubberView);

        std::size_t items = 0;
        real::WhenAMenuOpens look([&](const std::vector<real::OpenMenuItem>& entries) {
            items = entries.size();
            real::key("Escape");
        });
        real::click(real::screenPoint(*field), 3);
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return look.openedCount() == 1; })) << "no menu opened";
        ASSERT_TRUE(real::settle());
        EXPECT_GT(items, 0u);
        EXPECT_EQ(panelWindow->firstResponder(), field);
        ASSERT_TRUE(field->currentEditor());
        EXPECT_TRUE(field->currentEditor()->hasKeyboardFocus());
    }
}
