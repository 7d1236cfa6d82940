// The panel on a real X server, read back from the screen as a person sees it.
#include "PanelHarness/ConnectedPanel.hpp"

#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/Graphics/StringDrawing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace platform;
namespace real = platform::test::real;

// The version text of the extension's bundle shows whole, in a release build and in a debug one
// (whose text is longer): every column of it is drawn, none cut at the field's ends.
TEST(PanelRealInput, TheVersionTextShowsWholeInEveryBuildFlavour)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    static test::TestFolder folder;
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    UserDefaults::setRoot(folder.path() / "preferences");
    // What the extension's Info.plist says of itself.
    const ValueDictionary info { { "CFBundleIdentifier", Value("com.muvola.test.version." + std::to_string(getpid())) },
        { "CFBundleName", Value("MUV Audio Zuvavu") }, { "CFBundleShortVersionString", Value("1.0.0") },
        { "CFBundleVersion", Value("1") } };
    Bundle::setMain(Bundle::make(folder.path() / "Panel.appex", info));
    const auto flavour = QRVKUtils::Log::buildConfig();

    struct Case {
        QRVKUtils::BuildConfig config;
        const char* text;
    };
    for (const auto& c : { Case { QRVKUtils::BuildConfig::release, "MUV Audio Zuvavu 1.0.0  (Build 1)" },
             Case { QRVKUtils::BuildConfig::debug, "MUV Audio Zuvavu 1.0.0 DEBUG (Build 1)" } }) {
        SCOPED_TRACE(c.text);
        QRVKUtils::Log::setBuildConfig(c.config);
        PanelHarness::ConnectedPanel session;
        ASSERT_TRUE(session.show());
        auto& window = *session.window->panelWindow();
        ASSERT_TRUE(real::showAndFocus(window));
        ASSERT_TRUE(real::settle());
        auto& field = *session.panel->versionField;
        ASSERT_EQ(field.stringValue(), c.text);

        // The columns of the field where the light text shows on the dark panel.
        const Rect bounds = field.bounds();
        const auto a = real::screenPoint(field, { bounds.minX(), bounds.minY() });
        const auto b = real::screenPoint(field, { bounds.maxX(), bounds.maxY() });
        const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
        const int width = std::abs(b.x - a.x), height = std::abs(b.y - a.y);
        const auto pixels = real::screenPixels(left, top, width, height);
        ASSERT_EQ(pixels.size(), std::size_t(width * height));
        int first = width, last = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((pixels[std::size_t(y * width + x)] >> 8 & 0xff) > 120) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_GE(last, first) << "no text on the screen";
        const double needed = sizeWithAttributes(c.text, field.cell()->titleAttributes()).width;
        EXPECT_LT(last, width - 1) << "cut at the right";
        EXPECT_GE(last - first + 1, needed - 3) << "drawn " << last - first + 1 << " of " << needed;
        session.close();
    }
    QRVKUtils::Log::setBuildConfig(flavour);
    test::spinMainLoopUntilQueuedWorkRan();
}
