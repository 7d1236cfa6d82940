#include "TestTracker.hpp"

#include "QRVKKeyboard/Keyboard/InputSource.hpp"
#include "QRVKKeyboard/Keyboard/KeyboardGlobal.hpp"

#include "Platform/AppKit/DesktopSettingsWatcher.hpp"
#include "Platform/AppKit/SessionTextInputSourceBackend.hpp"
#include "Platform/Testing/ChildProcess.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace QRVKKeyboard;
using Keyboard::InputSource;
using ID = InputSource::ID;
using QRVKKeyboardTests::TestTracker;

namespace {

// A session bus of the test's own, with the desktop's settings service (dconf) started on demand by it.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const platform::test::TestFolder& folder)
        : m_output(folder / "bus-address")
        , m_daemon("/usr/bin/dbus-daemon", { "--session", "--nofork", "--print-address=1" }, m_output)
    {
        platform::test::spinMainLoopUntil([&] { return !address().empty() || m_daemon.hasExited(); }, 30);
    }
    // Empty when the bus did not start.
    std::string address() const
    {
        std::ifstream file(m_output);
        std::string line;
        return std::getline(file, line) && !line.empty() && file ? line : std::string();
    }

private:
    std::string m_output;
    platform::test::ChildProcess m_daemon;
};

} // namespace

// The desktop's input-source list changed while the program runs (as GNOME writes it when the user
// switches) reaches the change handler through dconf's signal on the session bus.
TEST(InputSourceSwitch, ADesktopInputSourceChangeReachesTheChangeHandler)
{
    for (const char* tool : { "/usr/bin/dbus-daemon", "/usr/bin/gsettings", "/usr/libexec/dconf-service" }) {
        if (::access(tool, X_OK) != 0)
            GTEST_SKIP() << tool << " is not installed (scripts/bootstrap installs it)";
    }
    // Settings and the bus of the test's own, and no X server: the desktop's list alone tells.
    platform::test::TestFolder config;
    platform::test::PrivateRuntimeFolder runtime;
    platform::test::ScopedEnvironment display("DISPLAY", "");
    platform::test::ScopedEnvironment configHome("XDG_CONFIG_HOME", config.path().string());
    platform::test::ScopedEnvironment settings("GSETTINGS_BACKEND", "dconf");
    // The settings are read in this process, from the database in the user's folders as GLib fixed
    // them at its first use: a process that read settings before the test (all cases run in one)
    // would not see the test's own.
    if (platform::DesktopSettingsWatcher::userDatabase() != config.path().string() + "/dconf/user")
        GTEST_SKIP() << "this process read the desktop settings before the test chose its folders: run the "
                        "case in a process of its own (ctest does)";
    PrivateSessionBus sessionBus(config);
    if (sessionBus.address().empty())
        GTEST_SKIP() << "dbus-daemon could not start a session bus";
    platform::test::ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", sessionBus.address());
    const std::string gsettings = "/usr/bin/gsettings";
    if (!platform::test::runToSuccess(
            gsettings, { "set", "org.gnome.desktop.input-sources", "sources", "[('xkb', 'us')]" }))
        GTEST_SKIP() << "GNOME's input-source settings cannot be written (gsettings-desktop-schemas and "
                        "dconf-gsettings-backend are installed by scripts/bootstrap)";

    auto backend = platform::SessionTextInputSourceBackend::fromSession();
    platform::TextInputSources::setBackend(backend);
    {
        auto tracker = TestTracker::make();
        std::vector<InputSource> seen;
        tracker->setCurrentKeyboardDidChangeHandler([&] { seen.push_back(tracker->keyboard()); });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.back().id, ID::us);

        ASSERT_TRUE(platform::test::runToSuccess(
            gsettings, { "set", "org.gnome.desktop.input-sources", "sources", "[('xkb', 'de')]" }));
        EXPECT_TRUE(platform::test::spinMainLoopUntil([&] { return seen.back().id == ID::german; }))
            << "last seen: " << seen.back().localizedName;
        // The most recently used source is the current one.
        ASSERT_TRUE(platform::test::runToSuccess(
            gsettings, { "set", "org.gnome.desktop.input-sources", "sources", "[('xkb', 'de'), ('xkb', 'fr')]" }));
        ASSERT_TRUE(platform::test::runToSuccess(
            gsettings, { "set", "org.gnome.desktop.input-sources", "mru-sources", "[('xkb', 'fr')]" }));
        EXPECT_TRUE(platform::test::spinMainLoopUntil([&] { return seen.back().id == ID::frenchPC; }))
            << "last seen: " << seen.back().localizedName;
    }
    // A later user makes the session's backend anew, watching the session as it is then.
    platform::TextInputSources::setBackend(nullptr);
    backend.reset();
}
