// Tooltips under a real pointer on a real X server.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/ShownPopups.hpp"
#include "Platform/Testing/WindowManagerRun.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using namespace platform;
namespace real = platform::test::real;

namespace {

// A window at `x` with a view that has a tooltip, shown with the keyboard and the pointer resting on
// the view; nothing where it did not show.
std::shared_ptr<Window> windowWithToolTip(
    double x, const std::string& toolTip, std::shared_ptr<View>& target, std::shared_ptr<Appearance> look = nullptr)
{
    auto window = Window::make(Rect(x, 300, 300, 200), { StyleMask::titled });
    window->setContentView(std::make_shared<View>(Rect(0, 0, 300, 200)));
    if (look)
        window->setAppearance(std::move(look));
    target = std::make_shared<View>(Rect(50, 50, 120, 60));
    target->setToolTip(toolTip);
    window->contentView()->addSubview(target);
    window->makeKeyAndOrderFront();
    if (!real::waitForWindow(*window))
        return nullptr;
    real::focusWindow(*window);
    // Onto the view from its side, and resting there.
    real::moveTo(real::screenPoint(*target, { 30, 30 }));
    real::moveTo(real::screenPoint(*target));
    return real::settle() ? window : nullptr;
}

} // namespace

// A view's tooltip that changes while it is on screen (a mode switch renames a button) shows the new
// text at once, with the pointer resting where it is.
TEST(ToolTipRealInput, AChangedToolTipShowsItsNewTextWithoutThePointerMoving)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    std::shared_ptr<View> target;
    auto window = windowWithToolTip(200, "Search for sounds", target);
    ASSERT_TRUE(window);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip() == "Search for sounds"; }))
        << real::shownToolTip();

    target->setToolTip("Type keys to trigger");
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip() == "Type keys to trigger"; }, 5))
        << real::shownToolTip();

    target->setToolTip("");
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip().empty(); }, 5));
    window->close();
    test::spinMainLoopUntilQueuedWorkRan();
}

// A tooltip takes the look of the view it explains: a dark box with light text over a dark window, a
// light one over a light window, never the toolkit's stock pale box over a dark window.
TEST(ToolTipRealInput, ATooltipTakesTheLookOfItsView)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    for (bool dark : { true, false }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Each look in a window of its own, side by side.
        const std::string text = dark ? "Lock timeline to MUV" : "Refresh markers from MUV";
        std::shared_ptr<View> target;
        auto window = windowWithToolTip(
            dark ? 600 : 1000, text, target, Appearance::named(dark ? Appearance::darkAquaName : Appearance::aquaName));
        ASSERT_TRUE(window);
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip() == text; }, 10)) << real::shownToolTip();
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return real::readInk(real::shownToolTipPixels()).ink > 20; }))
            << "the tooltip shows no text";
        const auto reading = real::readInk(real::shownToolTipPixels());
        if (dark)
            EXPECT_LT(reading.ground, 0.35) << reading;
        else
            EXPECT_GT(reading.ground, 0.65) << reading;
        real::moveTo({ 5, 5 });
        window->close();
    }
    test::spinMainLoopUntilQueuedWorkRan();
}

namespace {

// Waits until a tooltip wait begun before the call would have run out: the main queue runs the waits
// in the order of their ends.
bool pastToolTipDelay()
{
    auto passed = std::make_shared<bool>(false);
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + Window::toolTipDelay, [passed] { *passed = true; });
    return test::spinMainLoopUntil([&] { return *passed; }, 10);
}

} // namespace

// Once the pointer has left the window, a tooltip that changes there shows nothing (the status logo's
// tip changes as the main application goes and comes): not over the view the pointer left, whether it
// went out of every window or into another window of the program.
TEST(ToolTipRealInput, AToolTipThatChangesAfterThePointerLeftItsWindowStaysHidden)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    std::shared_ptr<View> target;
    auto window = windowWithToolTip(200, "Connected", target);
    ASSERT_TRUE(window);
    auto other = Window::make(Rect(700, 300, 300, 200), { StyleMask::titled });
    other->setContentView(std::make_shared<View>(Rect(0, 0, 300, 200)));
    other->orderFront();
    ASSERT_TRUE(real::waitForWindow(*other));

    const struct {
        const char* name;
        real::ScreenPoint away;
    } cases[] = {
        { "out of every window", { 5, 5 } },
        { "into another window", real::screenPoint(*other->contentView()) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Back in from outside, each move handled before the next: the toolkit reports no move that
        // comes on at once after the pointer's entry.
        real::moveTo(real::screenPoint(*target, { 30, 30 }));
        ASSERT_TRUE(real::settle());
        real::moveTo(real::screenPoint(*target));
        ASSERT_TRUE(real::settle());
        const std::string shown = target->toolTip();
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip() == shown; }, 10)) << real::shownToolTip();
        real::moveTo(c.away);
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip().empty(); }, 10)) << "the tooltip stayed";

        target->setToolTip(shown == "Connected" ? "Disconnected" : "Connected");
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(pastToolTipDelay());
        EXPECT_EQ(real::shownToolTip(), "") << "a tooltip showed with the pointer away from its view";
    }
    real::moveTo({ 5, 5 });
    other->close();
    window->close();
    test::spinMainLoopUntilQueuedWorkRan();
}

// A tooltip put away by a press or a typed key stays away while the pointer stays on its view, under
// a window manager too (whose grab on a click brings crossing and motion events after it), also when
// the pointer moves within the view and when the press came before the tooltip showed. Typing into a
// field counts as well. Once the pointer has left the view and come back, the tooltip shows again.
TEST(ToolTipRealInput, ATooltipPutAwayByAPressOrAKeyStaysAwayUntilThePointerLeavesItsView)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    std::optional<real::RunningWindowManager> manager;
    MUV_START_WINDOW_MANAGER(manager);
    const std::string text = "Trigger Mode";
    std::shared_ptr<View> target;
    auto window = windowWithToolTip(200, text, target);
    ASSERT_TRUE(window);
    auto field = std::make_shared<TextField>(Rect(20, 160, 200, 24));
    window->contentView()->addSubview(field);

    enum class PutAway { click, key, typingInField };
    const struct {
        const char* name;
        PutAway how;
        bool beforeShown; // the press or key comes at once, while the tooltip still waits
        bool moveWithin; // the pointer moves a little within the view afterwards
    } cases[] = {
        { "click", PutAway::click, false, false },
        { "click, then a move within", PutAway::click, false, true },
        { "click before it showed, then a move within", PutAway::click, true, true },
        { "key before it showed", PutAway::key, true, false },
        { "typing in a field before it showed", PutAway::typingInField, true, false },
        { "typing in a field, then a move within", PutAway::typingInField, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Away from the view and onto it again: it explains itself afresh.
        real::moveTo(real::screenPoint(*window->contentView(), { 280, 10 }));
        ASSERT_TRUE(real::settle());
        if (c.how == PutAway::typingInField) {
            ASSERT_TRUE(real::clickAndSettle(*field));
            ASSERT_NE(field->currentEditor(), nullptr);
            field->currentEditor()->setString("");
        }
        real::moveTo(real::screenPoint(*target, { 30, 30 }));
        real::moveTo(real::screenPoint(*target));
        if (!c.beforeShown) {
            ASSERT_TRUE(real::settle());
            ASSERT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip() == text; }, 10))
                << real::shownToolTip();
        }
        if (c.how == PutAway::click)
            real::click(real::screenPoint(*target));
        else
            real::type("ab");
        ASSERT_TRUE(real::settle());
        // The toolkit fades a tooltip out over a moment.
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip().empty(); }, 10)) << "the tooltip stayed";
        if (c.moveWithin) {
            real::moveTo(real::screenPoint(*target, { 40, 25 }));
            ASSERT_TRUE(real::settle());
        }
        ASSERT_TRUE(pastToolTipDelay());
        EXPECT_EQ(real::shownToolTip(), "") << "the tooltip came back over its view";
        EXPECT_TRUE(real::shownToolTipPixels().empty());
        if (c.how == PutAway::typingInField)
            EXPECT_EQ(field->currentEditor() ? field->currentEditor()->string() : "", "ab");
    }
    // Out of the view and back: the tooltip shows again.
    real::moveTo(real::screenPoint(*window->contentView(), { 280, 10 }));
    ASSERT_TRUE(real::settle());
    real::moveTo(real::screenPoint(*target));
    ASSERT_TRUE(real::settle());
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip() == text; }, 10)) << real::shownToolTip();
    real::moveTo({ 5, 5 });
    window->close();
    test::spinMainLoopUntilQueuedWorkRan();
}
