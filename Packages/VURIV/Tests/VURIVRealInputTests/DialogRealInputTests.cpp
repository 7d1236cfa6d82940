// The library's dialogs on a real X server, answered by real clicks.
#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Windows/Dialogs/ErrorDialog.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Qt/Testing/RealInput.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace platform;
using namespace VURIV;
namespace real = platform::test::real;

TEST(DialogRealInput, TheErrorDialogShownFiveTimesKeepsItsSize)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    auto parent = Window::make(Rect(200, 100, 760, 600), { StyleMask::titled });
    parent->makeKeyAndOrderFront();
    ASSERT_TRUE(real::waitForWindow(*parent));
    std::optional<Size> content;
    std::optional<Size> onScreen;
    for (int shown = 1; shown <= 5; ++shown) {
        std::vector<long> answers;
        ErrorDialog::show("Report " + std::to_string(shown), "The mixer stopped.", ConfirmDialog::Style::ok, nullptr,
            parent, std::nullopt, false, [&](ModalResponse r) { answers.push_back(r.rawValue); });
        const auto& dialog = ErrorDialog::shared();
        auto window = dialog->window();
        ASSERT_TRUE(real::waitForWindow(*window)) << "shown " << shown;
        const Size size = window->contentView()->frame().size;
        auto server = real::serverWindow(*window);
        ASSERT_TRUE(server);
        if (!content) {
            content = size;
            onScreen = server->geometry.size;
        }
        EXPECT_EQ(size, *content) << "shown " << shown;
        EXPECT_EQ(server->geometry.size, *onScreen) << "shown " << shown;

        real::click(real::screenPoint(*dialog->okButton()));
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return !answers.empty(); })) << "shown " << shown;
        EXPECT_EQ(answers, std::vector<long> { 1 });
        ASSERT_TRUE(real::settle());
    }
    parent->close();
    test::spinMainLoopUntilQueuedWorkRan();
}
