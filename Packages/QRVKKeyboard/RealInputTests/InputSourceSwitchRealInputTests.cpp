// The session's input sources under a real X server: layout switches made as a desktop makes them.
#include "QRVKKeyboard/Keyboard/InputSource.hpp"
#include "QRVKKeyboard/Keyboard/KeyboardGlobal.hpp"

#include "Platform/AppKit/SessionTextInputSourceBackend.hpp"
#include "Platform/Testing/ChildProcess.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace QRVKKeyboard;
using Keyboard::InputSource;
using ID = InputSource::ID;

namespace {

class TestTracker : public Keyboard::Global::CurrentInputSource {
public:
    static std::shared_ptr<TestTracker> make() { return std::shared_ptr<TestTracker>(new TestTracker()); }
};

// Locks a group of the keyboard's layout list, as a layout-switch key does.
void lockGroup(const std::string& display, unsigned int group)
{
    Display* connection = XOpenDisplay(display.c_str());
    ASSERT_NE(connection, nullptr);
    XkbLockGroup(connection, XkbUseCoreKbd, group);
    XCloseDisplay(connection);
}

} // namespace

// The session's backend under a real X server: a layout list loaded with setxkbmap, as a desktop does
// when the user picks a layout, and a group switched within the list both reach the change handler.
TEST(InputSourceSwitch, ALayoutSwitchUnderXReachesTheChangeHandler)
{
    MUV_REQUIRE_REAL_DISPLAY();
    const std::string display = std::getenv("DISPLAY");
    const std::string setxkbmap = "/usr/bin/setxkbmap";
    if (::access(setxkbmap.c_str(), X_OK) != 0)
        GTEST_SKIP() << "setxkbmap is not installed (scripts/bootstrap installs the x11-xkb-utils package)";
    // The X server alone tells the layouts: no desktop list, no KDE settings, no session bus.
    platform::test::TestFolder config;
    platform::test::ScopedEnvironment configHome("XDG_CONFIG_HOME", config.path().string());
    platform::test::ScopedEnvironment settings("GSETTINGS_BACKEND", "memory");
    platform::test::ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (config / "no-bus"));
    ASSERT_TRUE(platform::test::runToSuccess(setxkbmap, { "-display", display, "-layout", "us" }));
    // The server keeps a locked group across layout lists: an earlier run of this test leaves the second
    // one locked, which would make the two-layout list below start at its second layout.
    lockGroup(display, 0);

    auto backend = platform::SessionTextInputSourceBackend::fromSession(
        [](const std::string&) { return std::optional<std::string>(); });
    platform::TextInputSources::setBackend(backend);
    {
        auto tracker = TestTracker::make();
        std::vector<InputSource> seen;
        tracker->setCurrentKeyboardLayoutDidChangeHandler([&] { seen.push_back(tracker->keyboardLayout()); });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.back().id, ID::us);

        ASSERT_TRUE(platform::test::runToSuccess(setxkbmap, { "-display", display, "-layout", "de" }));
        EXPECT_TRUE(platform::test::spinMainLoopUntil([&] { return seen.back().id == ID::german; }))
            << "last seen: " << seen.back().localizedName;

        ASSERT_TRUE(platform::test::runToSuccess(setxkbmap, { "-display", display, "-layout", "fr,de" }));
        EXPECT_TRUE(platform::test::spinMainLoopUntil([&] { return seen.back().id == ID::frenchPC; }))
            << "last seen: " << seen.back().localizedName;
        // The second group of the list, as a layout-switch key would lock it.
        lockGroup(display, 1);
        EXPECT_TRUE(platform::test::spinMainLoopUntil([&] { return seen.back().id == ID::german; }))
            << "last seen: " << seen.back().localizedName;
        EXPECT_EQ(tracker->keyboard().id, seen.back().id);
    }
    // No backend is left watching the private display: the harness stops it when the tests end, and
    // a watcher would report that while the program's statics go.
    platform::TextInputSources::setBackend(nullptr);
    backend.reset();
}
