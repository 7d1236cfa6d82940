// The library's windows are dark whatever the application's look, so that the platform's own controls
// placed in them (a drag segmented control, an option-key button, a panel's buttons) draw dark.
#include "Snapshot.hpp"

#include "VURIV/Controls/SegmentedControl/DragSegmentedControl.hpp"
#include "VURIV/Windows/DarkWindowController.hpp"
#include "VURIV/Windows/ModalWindow.hpp"
#include "VURIV/Windows/PortablePanels/FocusablePanel.hpp"
#include "VURIV/Windows/PortablePanels/PortableWindowController.hpp"
#include "VURIV/Windows/ResponderWindow.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/ImageRep.hpp"

#include <gtest/gtest.h>

using namespace platform;
using namespace VURIV;

namespace {

// The application in the light look for the test's length.
class LightApplication : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared();
        m_previous = Appearance::applicationAppearance();
        Appearance::setApplicationAppearance(Appearance::named(Appearance::aquaName));
    }
    void TearDown() override { Appearance::setApplicationAppearance(m_previous); }

private:
    std::shared_ptr<Appearance> m_previous;
};

} // namespace

TEST_F(LightApplication, TheLibrarysWindowsAreDark)
{
    const Rect frame(0, 0, 200, 100);
    const StyleMask titled { StyleMask::titled };
    struct Case {
        const char* what;
        std::shared_ptr<Window> window;
    };
    const Case cases[] = {
        { "modal window", ModalWindow::make(frame, titled) },
        { "non-key modal window", NonKeyModalWindow::make(frame, titled) },
        { "responder window", ResponderWindow::make(frame, titled) },
        { "focusable panel", FocusablePanel::make(frame, titled) },
        { "portable window", PortableWindowController::make("Mixer")->window() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.window);
        ASSERT_TRUE(c.window->effectiveAppearance());
        EXPECT_TRUE(c.window->effectiveAppearance()->isDark());
    }
}

// The drag segmented control in a portable panel's window: its unselected segments on the panel's
// dark grey, not the light look's white.
TEST_F(LightApplication, ADragSegmentedControlInAPanelDrawsDark)
{
    auto panel = FocusablePanel::make(Rect(0, 0, 300, 60), { StyleMask::titled });
    panel->setContentView(std::make_shared<View>(Rect(0, 0, 300, 60)));
    panel->setBackgroundColor(Color::sRGB(22 / 255.0, 22 / 255.0, 22 / 255.0));
    auto control = std::make_shared<DragSegmentedControl>(Rect(10, 18, 280, 24));
    for (auto name : { "Audio", "Session" })
        control->appendSegment(name, nullptr);
    control->setSelectedSegment(0);
    panel->contentView()->addSubview(control);
    auto picture = panel->renderContent();
    ASSERT_TRUE(picture);
    VURIVTests::keepArtefact(picture->bitmap(), "DragSegmentsInPanel");
    // The second segment, away from its label.
    const unsigned unselected = VURIVTests::rgbAt(picture->bitmap(), 10 + 140 + 130, 60 - 30);
    EXPECT_LT((unselected >> 16) & 0xff, 0x90u) << std::hex << unselected;
    panel->close();
}
