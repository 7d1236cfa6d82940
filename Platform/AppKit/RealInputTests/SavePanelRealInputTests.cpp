// The save panel on a real X server: it takes the look of the window it opens from.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/SavePanel.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace platform;
namespace real = platform::test::real;

namespace {

// The mean brightness (0 to 255) of what the screen shows in the rectangle.
double meanBrightness(const Rect& rect)
{
    const auto pixels = real::screenPixels(int(rect.minX()), int(rect.minY()), int(rect.width()), int(rect.height()));
    if (pixels.empty())
        return -1;
    double sum = 0;
    for (unsigned p : pixels)
        sum += ((p >> 16 & 0xff) + (p >> 8 & 0xff) + (p & 0xff)) / 3.0;
    return sum / double(pixels.size());
}

} // namespace

// Opened from a dark window, the file dialog is dark too, not a light box over the dark program.
TEST(SavePanelRealInput, ASavePanelOpenedFromADarkWindowIsDark)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    auto window = Window::make(Rect(100, 200, 300, 200), { StyleMask::titled });
    window->setAppearance(Appearance::named(Appearance::darkAquaName));
    ASSERT_TRUE(real::showAndFocus(*window));
    const auto ours = real::serverWindow(*window);
    ASSERT_TRUE(ours);

    std::optional<double> brightness;
    // Runs inside the dialog's own loop: finds the dialog on the screen, reads it, closes it.
    DispatchQueue::main()->async([&] {
        std::optional<Rect> dialog;
        test::spinMainLoopUntil([&] {
            for (const auto& shown : real::viewableTopLevelWindows())
                if (shown != ours->geometry && shown.width() > 200 && shown.height() > 150)
                    dialog = shown;
            return dialog.has_value();
        });
        if (!dialog)
            return;
        ASSERT_TRUE(real::settle());
        // The dialog's background, once it has drawn (a new window starts black).
        const Rect inner = dialog->insetBy(dialog->width() / 4, dialog->height() / 4);
        test::spinMainLoopUntil([&] {
            brightness = meanBrightness(inner);
            return *brightness > 8;
        });
        real::key("Escape");
    });
    auto panel = SavePanel::savePanel();
    panel->setNameFieldStringValue("notes.txt");
    EXPECT_EQ(panel->runModal(), ModalResponse::cancel);
    ASSERT_TRUE(brightness);
    EXPECT_LT(*brightness, 100) << "a light dialog";
    window->close();
    test::spinMainLoopUntilQueuedWorkRan();
}
