#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/ProExtension/ExtensionMain.hpp"
#include "Platform/ProExtension/FCPXHost.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class PrincipalController : public ViewController {
public:
    PrincipalController()
        : ViewController({}, Bundle::main())
    {
    }
    std::string className() const override { return "ExtensionMainTests.PrincipalController"; }
    void loadView() override { setView(std::make_shared<View>(Rect { Point {}, Size { 320, 180 } })); }
};

std::shared_ptr<Bundle> bundleNaming(std::optional<Value> extension)
{
    ValueDictionary info { { "CFBundleIdentifier", Value("com.example.extension") } };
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
    ClassRegistry::shared().registerClass<View>("ExtensionMainTests.NotAController");
    struct Case {
        std::optional<Value> extension;
        std::string logged;
    };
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
        log.clear();
        EXPECT_FALSE(makePrincipalViewController(*bundleNaming(test.extension))) << test.logged;
        EXPECT_TRUE(log.contains(test.logged)) << test.logged;
    }
}
