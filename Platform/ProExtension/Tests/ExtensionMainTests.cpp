/*
 * Tests how the extension entry points read the bundle's NSExtension dictionary to make the
 * principal view controller. They check that presenting the controller puts its view in the host's
 * panel window, over the installed host's timeline. A forked death test checks that a preference
 * set just before the application stops is on disk by the time the window's willClose notification
 * arrives. bundleNaming builds an in-memory bundle whose info dictionary may carry the NSExtension
 * value under test.
 */
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/ProExtension/ExtensionMain.hpp"
#include "Platform/ProExtension/FCPXHost.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace platform;

namespace {

// A controller with no nib whose view is a plain 320 by 180 view, registered under the class name
// the bundle names.
class PrincipalController : public ViewController {
public:
    PrincipalController()
        : ViewController({}, Bundle::main())
    {
    }
    // This returns the same string the tests register the class under.
    std::string className() const override { return "ExtensionMainTests.PrincipalController"; }
    void loadView() override { setView(std::make_shared<View>(Rect { Point {}, Size { 320, 180 } })); }
};

std::shared_ptr<Bundle> bundleNaming(std::optional<Value> extension)
{
    ValueDictionary info { { "CFBundleIdentifier", Value("com.example.extension") } };
    // Passing nullopt leaves NSExtension out entirely, which is the first failing case below.
    if (extension)
        info.emplace("NSExtension", *extension);
    return Bundle::make("/nonexistent", info);
}

} // namespace

TEST(ExtensionMain, MakesThePrincipalClassNamedByTheBundleAndShowsItsViewAboveTheTimeline)
{
    ClassRegistry::shared().registerClass<PrincipalController>("ExtensionMainTests.PrincipalController");
    auto bundle = bundleNaming(Value(
        ValueDictionary { { principalViewControllerClassKey, Value("ExtensionMainTests.PrincipalController") } }));
    auto controller = makePrincipalViewController(*bundle);
    ASSERT_TRUE(std::dynamic_pointer_cast<PrincipalController>(controller));
    EXPECT_TRUE(controller->nibName().empty());

    auto timeline = FCPXTimeline::make(3600, 60, 600);
    // The singleton is replaced so that the presented strip shows this timeline. It is reset to a
    // fresh default host at the end, so later tests do not see this one.
    setProExtensionHostSingleton(FCPXHost::make(timeline));
    auto window = presentPrincipalViewController(controller);
    EXPECT_EQ(window->panelWindow()->contentView(), controller->view());
    EXPECT_EQ(window->timelineView()->timeline(), timeline);
    window->panelWindow()->close();
    setProExtensionHostSingleton(FCPXHost::make());
}

TEST(ExtensionMain, AMissingOrWrongPrincipalClassGivesNoControllerAndSaysWhy)
{
    test::LogCapture log;
    // A registered class that is a View and not a ViewController, for the last case.
    ClassRegistry::shared().registerClass<View>("ExtensionMainTests.NotAController");
    struct Case {
        std::optional<Value> extension;
        std::string logged;
    };
    // Each case pairs an NSExtension value with the text the log must contain. A missing
    // dictionary and a plain string give the same message, and so do an empty dictionary and a
    // number under the key.
    const Case cases[] = {
        { std::nullopt, "no NSExtension dictionary" },
        { Value("text"), "no NSExtension dictionary" },
        { Value(ValueDictionary {}), "names no ProExtensionPrincipalViewControllerClass" },
        { Value(ValueDictionary { { principalViewControllerClassKey, Value(3) } }),
            "names no ProExtensionPrincipalViewControllerClass" },
        { Value(ValueDictionary { { principalViewControllerClassKey, Value("Nobody.Class") } }),
            "no class named Nobody.Class" },
        { Value(ValueDictionary { { principalViewControllerClassKey, Value("ExtensionMainTests.NotAController") } }),
            "is not a view controller" },
    };
    for (const auto& test : cases) {
        // The capture is cleared for each case, so a message logged in an earlier case cannot
        // satisfy a later one.
        log.clear();
        EXPECT_FALSE(makePrincipalViewController(*bundleNaming(test.extension))) << test.logged;
        EXPECT_TRUE(log.contains(test.logged)) << test.logged;
    }
}

namespace {

// The child's part: the extension runs, a preference changes just before it ends, and the window's
// closing, which may wait on a display that went away until the process is ended under it, looks
// whether the preference is on the disk by then.
[[noreturn]] void endRightAfterAChange()
{
    // mkdtemp replaces the trailing X's in place, which is why root's own buffer is passed and
    // then used afterwards.
    std::string root = (std::filesystem::temp_directory_path() / "muv-end-XXXXXX").string();
    if (!::mkdtemp(root.data()))
        std::_Exit(1);
    // Preferences are redirected to the fresh directory, so the child writes and reads its own
    // file, named after the bundle identifier.
    setenv("MUV_DEFAULTS_ROOT", root.c_str(), 1);
    ClassRegistry::shared().registerClass<PrincipalController>("ExtensionMainTests.PrincipalController");
    Bundle::setMain(bundleNaming(Value(
        ValueDictionary { { principalViewControllerClassKey, Value("ExtensionMainTests.PrincipalController") } })));
    const auto file = std::filesystem::path(root) / "com.example.extension.plist";
    // When any window is about to close, the observer reads the preferences file and prints to
    // stderr whether the key is already in it.
    auto closing = NotificationCenter::defaultCenter()->addObserver(
        WindowNotification::willClose, nullptr, nullptr, [file](const Notification&) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::fputs(bytes.find("keptOnTheWayOut") != std::string::npos ? "written before the window closed\n"
                                                                          : "not written when the window closed\n",
                stderr);
        });
    // This block is queued before ProExtensionMain starts. When the main queue runs it, it sets
    // the preference and stops the application, so the write is still pending when the end begins.
    DispatchQueue::main()->async([] {
        UserDefaults::standard()->set("keptOnTheWayOut", Value(true));
        Application::shared()->stop();
    });
    char name[] = "extension";
    char* arguments[] = { name, nullptr };
    const int status = ProExtensionMain(1, arguments);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    // _Exit skips static destructors and atexit handlers, so the exit code is ProExtensionMain's
    // status alone.
    std::_Exit(status);
}

} // namespace

// At its end the extension writes what waits (the preferences) before its window closes: a teardown
// that waits on a display found gone by another thread would otherwise be ended with them unwritten.
TEST(ExtensionMainDeathTest, WritesThePreferencesBeforeTheWindowCloses)
{
    // The threadsafe style re-runs the test binary for the child, so the child starts without the
    // parent's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must exit with 0, and its stderr must match the line the willClose observer prints
    // when it finds the preference.
    EXPECT_EXIT(endRightAfterAChange(), ::testing::ExitedWithCode(0), "written before the window closed\n");
}
