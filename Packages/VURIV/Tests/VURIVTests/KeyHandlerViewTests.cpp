/*
 * Tests the focus look of FocusableContainerView and how KeyHandlerView passes key events to its
 * delegate, both called directly and through a window's own dispatch, and checks that both classes
 * load from interface files. RecordingDelegate logs every key code it is offered and consumes only
 * the listed ones. A test reads `seen` to learn which offers reached the delegate, and reads the
 * return values to learn which were taken. In the window test a CancellingWindowController
 * collects unhandled keys in `keys` and counts cancel requests in `cancels`, so together they show
 * where each key ended up.
 */
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Views/FocusableContainerView.hpp"
#include "VURIV/Views/KeyHandlerView.hpp"

#include "ActionCounter.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/AppKit/WindowController.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Testing/CancellingWindowController.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace platform;
using namespace VURIV;
using VURIVTests::ActionCounter;

namespace {

constexpr std::uint16_t returnKey = 0x24;
constexpr std::uint16_t escapeKey = 0x35;

// Builds a key-down event whose characters and unmodified characters are both `characters`. The
// window number defaults to 0 for events handed straight to a view; the window test passes its own
// window's number instead.
std::shared_ptr<Event> key(std::uint16_t code, const std::string& characters, int windowNumber = 0)
{
    return Event::keyEvent(
        EventType::keyDown, {}, {}, Event::uptime(), windowNumber, characters, characters, false, code);
}

// Consumes the keys in `consumed`, records every key it is asked about.
class RecordingDelegate : public KeyHandlerViewDelegate {
public:
    std::vector<std::uint16_t> consumed;
    std::vector<std::uint16_t> seen;
    // Returning nullptr marks the key as consumed, and returning the event hands it back. The
    // tests read a handed-back event as unhandled, so performKeyEquivalent is expected to be false
    // for it.
    std::shared_ptr<Event> processKeyboardKeyDown(const std::shared_ptr<Event>& event) override
    {
        seen.push_back(event->keyCode());
        return std::find(consumed.begin(), consumed.end(), event->keyCode()) != consumed.end() ? nullptr : event;
    }
};

// The border colour a new view is expected to carry: the secondary skin colour darkened by 0.2.
Color focusBorderColor()
{
    return QRVKUtils::darker(MUVUtils::MUVColor::secondaryColor(), 0.2);
}

} // namespace

// A new view stores borderWidth 1 but leaves its layer border at 0 until it is focused. setFocused
// copies the width to the layer only when the focus state actually changes. The test proves this
// by writing 5 into the layer and then setting the same focus value again, which must leave the 5
// in place.
TEST(FocusableContainerView, BorderShowsOnlyOnceFocusedAndOnlyWhenTheValueChanges)
{
    auto view = std::make_shared<FocusableContainerView>(Rect(0, 0, 100, 40));
    EXPECT_EQ(view->borderWidth(), 1.0);
    EXPECT_EQ(view->layer()->borderWidth(), 0.0);
    EXPECT_EQ(view->cornerRadius(), 8.0);
    EXPECT_EQ(view->focusRingType(), FocusRingType::none);
    EXPECT_EQ(view->layer()->borderColor(), focusBorderColor());

    view->setFocused(true);
    EXPECT_EQ(view->layer()->borderWidth(), 1.0);

    // The same value again does not refresh the look.
    view->layer()->setBorderWidth(5);
    view->setFocused(true);
    EXPECT_EQ(view->layer()->borderWidth(), 5.0);
    view->setFocused(false);
    EXPECT_EQ(view->layer()->borderWidth(), 0.0);
}

TEST(FocusableContainerView, ShowsFocusAndDrawsBackgroundDecideTheLook)
{
    // One row per combination. A border is expected only when showsFocus and focused are both
    // true. With drawsBackground the layer takes the component colour's selected or unselected
    // background; without it the layer keeps the red set on the view.
    struct Case {
        bool showsFocus;
        bool drawsBackground;
        bool focused;
        double border;
        bool backgroundFollows;
    };
    const Case cases[] = {
        { true, false, true, 1, false },
        { false, false, true, 0, false },
        { false, true, true, 0, true },
        { false, true, false, 0, true },
        { true, true, false, 0, true },
    };
    for (const auto& c : cases) {
        auto view = std::make_shared<FocusableContainerView>(Rect(0, 0, 100, 40));
        view->setBackgroundColor(Color::sRGB(1, 0, 0));
        view->setShowsFocus(c.showsFocus);
        view->setDrawsBackground(c.drawsBackground);
        // Setting the opposite focus first makes the next call a real change, because the previous
        // test shows that repeating the same value leaves the look untouched.
        view->setFocused(!c.focused);
        view->setFocused(c.focused);
        const auto background = view->colors()->get(QRVKUI::ComponentColor::Key::background);
        const auto expected
            = c.backgroundFollows ? (c.focused ? background.selected : background.unselected) : Color::sRGB(1, 0, 0);
        // The streamed flags name the failing case, since the loop has no SCOPED_TRACE.
        EXPECT_EQ(view->layer()->borderWidth(), c.border) << c.showsFocus << c.drawsBackground << c.focused;
        EXPECT_EQ(view->layer()->backgroundColor(), expected) << c.showsFocus << c.drawsBackground << c.focused;
    }
}

// The view does not keep its focus target alive. Once the test drops its only reference to
// `other`, focusTarget reports the view itself again.
TEST(FocusableContainerView, FocusTargetFallsBackToTheViewItself)
{
    auto view = std::make_shared<FocusableContainerView>(Rect(0, 0, 100, 40));
    EXPECT_EQ(view->focusTarget(), view);
    auto other = std::make_shared<View>(Rect(0, 0, 10, 10));
    view->setFocusTarget(other);
    EXPECT_EQ(view->focusTarget(), other);
    other.reset();
    EXPECT_EQ(view->focusTarget(), view);
}

TEST(KeyHandlerView, HandsKeysToItsDelegateOnlyWhileFocused)
{
    auto view = std::make_shared<KeyHandlerView>(Rect(0, 0, 100, 40));
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->consumed = { returnKey };
    view->setKeyHandler(delegate);
    EXPECT_TRUE(view->acceptsFirstResponder());

    // Unfocused: the delegate is not asked, the event comes back.
    auto enter = key(returnKey, "\r");
    // Unfocused, the key equivalent is declined and processKeyboardKeyDown returns the very same
    // event object, without asking the delegate.
    EXPECT_FALSE(view->performKeyEquivalent(*enter));
    EXPECT_EQ(view->processKeyboardKeyDown(enter), enter);
    EXPECT_TRUE(delegate->seen.empty());

    view->setFocused(true);
    EXPECT_TRUE(view->performKeyEquivalent(*enter));
    // Escape is offered to the delegate and recorded, but it is not in `consumed`, so it comes
    // back unhandled.
    EXPECT_FALSE(view->performKeyEquivalent(*key(escapeKey, "\x1b")));
    EXPECT_EQ(delegate->seen, (std::vector<std::uint16_t> { returnKey, escapeKey }));

    // A released delegate is no delegate.
    delegate.reset();
    // The capture starts only after the delegate is released, so the expected message can only
    // come from the call below it.
    test::LogCapture log;
    EXPECT_FALSE(view->performKeyEquivalent(*enter));
    EXPECT_TRUE(log.contains("keyHandler is nil, returning event"));
}

// A subview button with a matching key equivalent is never reached while its container is
// unfocused; the action counter stays at 0.
TEST(KeyHandlerView, AnUnfocusedViewDoesNotOfferItsSubviewsKeyEquivalents)
{
    auto view = std::make_shared<KeyHandlerView>(Rect(0, 0, 100, 40));
    auto button = std::make_shared<Button>(Rect(0, 0, 50, 20));
    auto counter = std::make_shared<ActionCounter>("click:");
    button->setKeyEquivalent("\r");
    button->setTarget(counter);
    button->setAction("click:");
    view->addSubview(button);
    EXPECT_FALSE(view->performKeyEquivalent(*key(returnKey, "\r")));
    EXPECT_EQ(counter->count, 0);
}

// A dialog's arrangement: the key-handler view holds the content, the first responder is inside it.
TEST(KeyHandlerView, ReturnAndEscapeReachTheDelegateThroughTheWindowsKeyOrder)
{
    auto window = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
    auto controller = std::make_shared<test::CancellingWindowController>(window);
    ASSERT_EQ(controller->window(), window);
    auto container = std::make_shared<KeyHandlerView>(Rect(0, 0, 300, 200));
    auto field = std::make_shared<FocusableContainerView>(Rect(10, 10, 100, 20));
    container->addSubview(field);
    window->contentView()->addSubview(container);
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->consumed = { returnKey };
    container->setKeyHandler(delegate);
    // With showsFocus off, setFocused below must leave the layer border at 0.
    container->setShowsFocus(false);
    // The container itself is first responder, so the window's key-equivalent pass and its keyDown
    // pass both go through it.
    ASSERT_TRUE(window->makeFirstResponder(container));

    // Not yet focused: Return goes unhandled to the controller, Escape becomes a cancel request.
    window->sendEvent(key(returnKey, "\r", window->windowNumber()));
    window->sendEvent(key(escapeKey, "\x1b", window->windowNumber()));
    EXPECT_TRUE(delegate->seen.empty());
    // Unfocused, Return travels on to the controller's key list, while Escape produces exactly one
    // cancel request instead.
    EXPECT_EQ(controller->keys, std::vector<std::uint16_t> { returnKey });
    EXPECT_EQ(controller->cancels, 1);

    // Focused (the dialog's window became key): Return is taken at the first offer; Escape, which
    // the delegate leaves, is offered once more after keyDown and then cancels.
    container->setFocused(true);
    EXPECT_EQ(container->layer()->borderWidth(), 0.0);
    window->sendEvent(key(returnKey, "\r", window->windowNumber()));
    window->sendEvent(key(escapeKey, "\x1b", window->windowNumber()));
    // Return shows up once, because the delegate consumes it at the first offer. Escape shows up
    // twice: once at the key-equivalent offer and once after keyDown, before it becomes the second
    // cancel.
    EXPECT_EQ(delegate->seen, (std::vector<std::uint16_t> { returnKey, escapeKey, escapeKey }));
    EXPECT_EQ(controller->keys, std::vector<std::uint16_t> { returnKey });
    EXPECT_EQ(controller->cancels, 2);
    // The window is closed so that it does not outlive the test.
    window->close();
}

TEST(KeyHandlerView, ComesFromInterfaceFilesWithItsFocusSettings)
{
    // Registers the view classes so that the class names in the XML resolve when it is
    // instantiated.
    registerClasses();
    const std::string text = R"(<interface><objects><object id="root" class="View" frame="0 0 200 100"><subviews>
        <object id="keys" class="VURIV.KeyHandlerView" frame="0 0 200 100">
          <bool key="showsFocus">false</bool><bool key="drawsBackground">true</bool><double key="borderWidth">2</double>
        </object>
        <object id="popover" class="VURIV.PopoverKeyHandlerView" frame="0 0 50 50"/>
        <object id="plain" class="VURIV.FocusableContainerView" frame="0 0 50 50"/>
        </subviews></object></objects></interface>)";
    // Parses with the temporary directory as the base location and instantiates without an owner;
    // the root View is the first top-level object.
    auto top = InterfaceFile::parse(text, "Keys.nib.xml", std::filesystem::temp_directory_path()).instantiate(nullptr);
    ASSERT_FALSE(top.empty());
    auto root = std::dynamic_pointer_cast<View>(top.front());
    ASSERT_TRUE(root);
    ASSERT_EQ(root->subviews().size(), 3u);
    auto keys = std::dynamic_pointer_cast<KeyHandlerView>(root->subviews()[0]);
    ASSERT_TRUE(keys);
    EXPECT_FALSE(keys->showsFocus());
    EXPECT_TRUE(keys->drawsBackground());
    // The borderWidth property overrides the default of 1, while the border colour stays the
    // default focus colour.
    EXPECT_EQ(keys->borderWidth(), 2.0);
    EXPECT_EQ(keys->layer()->borderColor(), focusBorderColor());
    auto popover = std::dynamic_pointer_cast<PopoverKeyHandlerView>(root->subviews()[1]);
    ASSERT_TRUE(popover);
    // The popover variant answers true to mouseDownCanMoveWindow.
    EXPECT_TRUE(popover->mouseDownCanMoveWindow());
    EXPECT_TRUE(std::dynamic_pointer_cast<FocusableContainerView>(root->subviews()[2]));
}
