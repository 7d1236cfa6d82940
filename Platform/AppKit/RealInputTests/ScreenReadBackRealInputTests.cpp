// What the screen shows once the toolkit has settled, read back from a real X server.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;
namespace real = platform::test::real;

// A change that main-queue work makes to a view is on the screen once settled, read once: the
// toolkit's paint goes to the server on its own connection, not on the one the settling marker uses.
TEST(ScreenReadBackRealInput, AViewsChangeIsOnTheScreenOnceSettled)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    auto window = Window::make(Rect(200, 200, 200, 120), { StyleMask::titled });
    window->setContentView(std::make_shared<View>(Rect(0, 0, 200, 120)));
    auto patch = std::make_shared<View>(Rect(20, 20, 160, 80));
    window->contentView()->addSubview(patch);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(real::waitForWindow(*window));
    ASSERT_TRUE(real::settle());

    const unsigned red = 0xff0000, blue = 0x0000ff;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const unsigned shown = round % 2 ? blue : red;
        DispatchQueue::main()->async([patch, shown] {
            patch->layer()->setBackgroundColor(Color::sRGB((shown >> 16 & 0xff) / 255.0, 0, (shown & 0xff) / 255.0));
        });
        ASSERT_TRUE(real::settle());
        const auto pixels = real::screenPixels(*patch, { 70, 30, 20, 20 });
        ASSERT_FALSE(pixels.empty());
        std::size_t unlike = 0;
        for (unsigned pixel : pixels)
            unlike += (pixel & 0xffffff) != shown ? 1 : 0;
        ASSERT_EQ(unlike, 0u) << "first pixel " << std::hex << pixels.front();
    }
    window->close();
}
