// The save panel on a real X server: it takes the look of the window it opens from.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/SavePanel.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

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

// The toolkit's own dialog (larger than any window of the tests) once it is on the screen.
std::optional<Rect> shownDialog()
{
    std::optional<Rect> dialog;
    test::spinMainLoopUntil([&] {
        for (const auto& shown : real::viewableTopLevelWindows())
            if (shown.width() >= 400 && shown.height() >= 250)
                dialog = shown;
        return dialog.has_value();
    });
    return dialog;
}

// Takes the keyboard and keeps the characters it is sent.
class KeyCatcher : public View {
public:
    using View::View;
    std::string typed;
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const Event& event) override { typed += event.characters(); }
};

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

// Without a window manager, once the toolkit's own file dialog closes, answered from the keyboard
// either way, the window that was key has the keyboard again (not the root window, nor the window
// behind it): the next key reaches it.
TEST(SavePanelRealInput, TheWindowThatWasKeyHasTheKeyboardBackOnceTheDialogCloses)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    ASSERT_FALSE(Window::windowManagerRuns());
    test::TestFolder folder;
    auto behind = Window::make(Rect(40, 100, 300, 200), { StyleMask::titled });
    behind->setContentView(std::make_shared<KeyCatcher>(Rect(0, 0, 300, 200)));
    ASSERT_TRUE(real::showAndFocus(*behind));
    auto window = Window::make(Rect(400, 160, 300, 200), { StyleMask::titled });
    // The dark look has the toolkit's own dialog wherever the desktop has one of its own.
    window->setAppearance(Appearance::named(Appearance::darkAquaName));
    auto catcher = std::make_shared<KeyCatcher>(Rect(0, 0, 300, 200));
    window->setContentView(catcher);
    ASSERT_TRUE(real::showAndFocus(*window));
    window->makeFirstResponder(catcher);

    struct Case {
        const char* name;
        const char* answer;
        ModalResponse response;
    };
    const Case cases[] = {
        { "saved with Return", "Return", ModalResponse::OK },
        { "cancelled with Escape", "Escape", ModalResponse::cancel },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool answered = false;
        DispatchQueue::main()->async([&] {
            if (!shownDialog() || !real::settle())
                return;
            real::key(c.answer);
            answered = true;
        });
        auto panel = SavePanel::savePanel();
        panel->setDirectoryURL(Url::fileURLWithPath(folder.path().string()));
        panel->setNameFieldStringValue("notes.txt");
        EXPECT_EQ(panel->runModal(), c.response);
        ASSERT_TRUE(answered) << "the dialog never showed";
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return real::hasInputFocus(*window); }, 10))
            << (real::inputFocusIsNowhere() ? "the keyboard is on no window" : "the keyboard is elsewhere");
        catcher->typed.clear();
        real::key("k");
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return catcher->typed == "k"; }, 10))
            << "the window that was key got \"" << catcher->typed << "\"";
        EXPECT_FALSE(real::hasInputFocus(*behind));
    }
    window->close();
    behind->close();
    test::spinMainLoopUntilQueuedWorkRan();
}
