/*
 * Tests the gradient button. It covers sizing from a static default and an 18-point minimum,
 * colours that follow the state, gradient, emphasis and corner radius, how interior alignments are
 * coded, layout geometry per alignment, the border, the disclosure chevron and long titles, clicks
 * by button type, single and double clicks by timing, key equivalents, flash, dispose and the
 * cursor. ClickClock replaces the static click-timer scheduler while it lives, so delayed click
 * timers fire only when a test moves its clock. connected() wires a button to a PressReceiver,
 * which counts actions and records the state it saw at each one.
 */
#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/Buttons/GradientButton/GradientButton.hpp"

#include "Snapshot.hpp"

#include "ControlTestSupport.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Cursor.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Foundation/CodingError.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include <gtest/gtest.h>

using namespace platform;
using namespace VURIV;
using MUVUtils::MUVColor;
using VURIVTests::ColorKey;
using Alignment = GradientButton::InteriorAlignment;
using VURIVTests::mouse;
using VURIVTests::PressReceiver;

namespace {

using VURIVTests::mixed;
using VURIVTests::off;
using VURIVTests::on;

std::shared_ptr<Image> solid(Color color)
{
    // 16 × 16, the image size the geometry cases below build their expected positions from.
    return QRVKUtils::imageWithColor(color, { 16, 16 });
}

std::shared_ptr<Event> key(std::uint16_t code, ModifierFlags flags = {})
{
    // The event's characters are left empty; the handled cases below still match, so the button
    // matches its key equivalent by key code.
    return Event::keyEvent(EventType::keyDown, {}, flags, 0, 0, "", "", false, code);
}

// A clock of the test's own behind the click timer: timers fire only when the test moves it on.
class ClickClock {
public:
    // Saves the current scheduler and installs one that wraps each block in a RunLoopTimer. Each
    // timer is recorded with its deadline, the clock's current time plus the delay.
    ClickClock()
        : m_saved(GradientButton::clickTimerScheduler())
    {
        GradientButton::clickTimerScheduler() = [this](double seconds, std::function<void()> block) {
            auto timer = std::make_shared<RunLoopTimer>(
                seconds, false, [block = std::move(block)](RunLoopTimer&) { block(); });
            m_pending.push_back({ m_now + seconds, timer });
            return timer;
        };
    }
    // Restoring the saved scheduler keeps the test clock from leaking into later tests.
    ~ClickClock() { GradientButton::clickTimerScheduler() = m_saved; }

    // Fires every recorded timer whose deadline has been reached and that is still valid. Timers
    // stay in the list, so validity decides whether one fires. The 1e-9 tolerance lets a deadline
    // of 0 + 0.2 fire at advanceTo(0.2) despite rounding.
    void advanceTo(double time)
    {
        m_now = time;
        for (auto& [deadline, timer] : m_pending)
            if (deadline <= m_now + 1e-9 && timer->isValid())
                timer->fire();
    }
    double now() const { return m_now; }

private:
    GradientButton::ClickTimerScheduler m_saved;
    double m_now = 0;
    std::vector<std::pair<double, std::shared_ptr<RunLoopTimer>>> m_pending;
};

std::shared_ptr<GradientButton> connected(const std::shared_ptr<PressReceiver>& receiver)
{
    // Title "Go", target the receiver, action "press:". Each test then sets the button type and
    // whether the action is sent on mouse-down.
    auto button = std::make_shared<GradientButton>("Go");
    button->setTarget(receiver);
    button->setAction("press:");
    return button;
}

} // namespace

TEST(GradientButton, SizesFromTheStaticDefaultAndTheMinimum)
{
    // The built-in default size is 100 × 40, and changing the static changes the size of buttons
    // built afterwards. It is restored right away, so later tests see 100 × 40 again.
    EXPECT_EQ(GradientButton("A").frame().size, Size(100, 40));
    GradientButton::defaultSize = { 80, 24 };
    EXPECT_EQ(GradientButton("A").frame().size, Size(80, 24));
    GradientButton::defaultSize = { 100, 40 };
    // Each side is raised to at least 18 on its own: 10 × 10 becomes 18 × 18, and 100 × 10 becomes
    // 100 × 18.
    EXPECT_EQ(GradientButton(Rect(0, 0, 10, 10)).frame().size, Size(18, 18));
    EXPECT_EQ(GradientButton(Rect(0, 0, 100, 10)).frame().size, Size(100, 18));

    // The default gradient is taken once: a later change of the static reaches no button.
    GradientButton first("A");
    const auto saved = GradientButton::defaultColors();
    GradientButton::defaultColors() = { Color::sRGB(1, 0, 0), Color::sRGB(0, 1, 0) };
    GradientButton later("B");
    GradientButton::defaultColors() = saved;
    EXPECT_EQ(later.gradientColors(), first.gradientColors());
    ASSERT_EQ(first.gradientColors().size(), 3u);
    // The default gradient has three colours, the first a grey at alpha 0.85.
    EXPECT_EQ(first.gradientColors()[0], Color::sRGB(0.2901961, 0.2901961, 0.2901961, 0.85));
    EXPECT_EQ(first.gradientLayer()->colors(), first.gradientColors());
}

TEST(GradientButton, TitleAndBackgroundFollowTheState)
{
    GradientButton button("Go");
    const auto text = button.colors()->get(ColorKey::text);
    const struct {
        ControlStateValue state;
        Color title;
        Color background;
    } cases[] = {
        { off, text.unselected, Color::clearColor() },
        { on, text.selected, text.selected.withAlphaComponent(0.7) },
        { mixed, text.unselected, Color::clearColor() },
    };
    for (const auto& c : cases) {
        button.setState(c.state);
        EXPECT_EQ(button.textLayer()->foregroundColor(), c.title) << int(c.state);
        EXPECT_EQ(button.backgroundLayer()->backgroundColor(), c.background) << int(c.state);
    }
    // The tooltip is the title.
    EXPECT_EQ(button.toolTip(), "Go");
}

TEST(GradientButton, GradientWritesEmphasisAndCornerRadius)
{
    GradientButton button("Go");
    const auto shown = button.gradientLayer()->colors();
    {
        test::LogCapture log;
        // An empty list is refused with a log line.
        button.setGradientColors({});
        EXPECT_TRUE(log.contains("Please provide 1 or more colors"));
    }
    // A single colour is stored with alpha 0.85, but the gradient layer keeps the colours it
    // showed before.
    button.setGradientColors({ Color::sRGB(1, 0, 0) });
    EXPECT_EQ(button.gradientColors(), std::vector<Color> { Color::sRGB(1, 0, 0, 0.85) });
    EXPECT_EQ(button.gradientLayer()->colors(), shown);

    button.setGradientColors({ Color::sRGB(1, 0, 0), Color::sRGB(0, 0, 1) });
    EXPECT_EQ(button.gradientLayer()->colors().size(), 2u);
    // The accent stroke comes from the last colour at alpha 0.85, darkened by 0.2 and set to alpha
    // 0.5.
    EXPECT_EQ(button.accentLayer()->strokeColor(),
        QRVKUtils::darker(Color::sRGB(0, 0, 1, 0.85), 0.2).withAlphaComponent(0.5));

    // Emphasis swaps in a dark title and the highlight gradient. Clearing it restores the text
    // colour and the default gradient.
    button.setIsEmphasized(true);
    EXPECT_EQ(button.textLayer()->foregroundColor(), Color::sRGB(0.1254902, 0.1254902, 0.1254902));
    EXPECT_EQ(button.gradientColors().size(), MUVColor::buttonHighlightGradientColors().size());
    button.setIsEmphasized(false);
    EXPECT_EQ(button.textLayer()->foregroundColor(), MUVColor::textColor());
    EXPECT_EQ(button.gradientColors(), GradientButton("X").gradientColors());

    GradientButton narrow("N", ButtonType::momentaryChange, Size(40, 20));
    // On a 40 × 20 button a radius of 30 comes back as 6, while 20 is kept as given and also
    // reaches the gradient layer.
    narrow.setCornerRadius(30);
    EXPECT_EQ(narrow.cornerRadius(), 6);
    narrow.setCornerRadius(20);
    EXPECT_EQ(narrow.cornerRadius(), 20);
    EXPECT_EQ(narrow.gradientLayer()->cornerRadius(), 20);

    // A lit momentary button that gets an alternate image changes type at the refresh.
    GradientButton lit("L", *buttonTypeFromRawValue(0));
    lit.setAlternateImage(solid(Color::sRGB(0, 0, 1)));
    EXPECT_EQ(lit.buttonType(), ButtonType::momentaryChange);
}

namespace {
// Gives the encoder a type with an encode method, so one alignment can be encoded on its own.
struct Coded {
    Alignment alignment;
    void encode(Encoder& encoder) const { VURIV::encode(encoder, alignment); }
};
} // namespace

TEST(GradientButton, InteriorAlignmentsCodeAsOneKey)
{
    EXPECT_EQ(description(Alignment::centerStacked), "Center Stacked");
    EXPECT_TRUE(isLeft(Alignment::leftCenter));
    EXPECT_TRUE(isCenter(Alignment::centerStacked));
    EXPECT_FALSE(isCenter(Alignment::left));
    // Each alignment encodes as a dictionary with one key, its case name, mapped to an empty
    // dictionary, and decodes back to itself.
    for (auto alignment : allInteriorAlignments) {
        const auto tree = Encoder::encodeToValue(Coded { alignment });
        EXPECT_EQ(tree, Value(ValueDictionary { { caseName(alignment), ValueDictionary {} } }));
        EXPECT_EQ(decodeInteriorAlignment(Decoder(tree)), alignment);
    }
    const Value twoKeys(ValueDictionary { { "left", ValueDictionary {} }, { "center", ValueDictionary {} } });
    try {
        decodeInteriorAlignment(Decoder(twoKeys));
        // Reached only if decoding two keys did not throw.
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.");
    }
}

TEST(GradientButton, GeometryPerAlignment)
{
    const auto image = solid(Color::sRGB(1, 0, 0));
    struct Case {
        Alignment alignment;
        GradientButton::ImageAlignment side;
        bool withImage;
        // Expected origins from W, H, the title's size (tw × th) and the image size 16 × 16.
        std::function<Point(double W, double H, double tw, double th)> imageAt, titleAt;
    };
    using Side = GradientButton::ImageAlignment;
    // Worked for the 120 × 40 button. A left image sits at (6, 6) with the title at 6 + 16 + 4 =
    // 26, its middle level with the image's middle at y 14. leftCenter centres vertically: (40 −
    // 16) / 2 = 12. Centre alignment centres the image-plus-title group at W / 2, shifted left 4.
    // A left image puts the title 20 (16 + 4) after the image; a right image puts the image tw + 4
    // after the group's start. centerStacked rounds the x positions and moves the image up 8 and
    // the title down 8 from centre.
    const Case cases[] = {
        { Alignment::left, Side::left, true, [](double, double, double, double) { return Point(6, 6); },
            [](double, double, double, double th) { return Point(26, 8 - th / 2 + 6); } },
        { Alignment::left, Side::left, false, nullptr, [](double, double, double, double) { return Point(6, 6); } },
        { Alignment::leftStacked, Side::left, true, [](double, double, double, double th) { return Point(6, th + 10); },
            [](double, double, double, double th) { return Point(6, 8 - th / 2 + 6); } },
        { Alignment::leftCenter, Side::left, true,
            [](double, double H, double, double) { return Point(6, (H - 16) / 2); },
            [](double, double H, double, double th) { return Point(26, (H - th) / 2); } },
        { Alignment::center, Side::left, true,
            [](double W, double, double tw, double) { return Point(W / 2 - (tw + 16) / 2 - 4, 12); },
            [](double W, double, double tw, double th) {
                return Point(W / 2 - (tw + 16) / 2 - 4 + 20, (40 - th) / 2);
            } },
        { Alignment::center, Side::right, true,
            [](double W, double, double tw, double) { return Point(W / 2 - (tw + 16) / 2 - 4 + tw + 4, 12); },
            [](double W, double, double tw, double th) { return Point(W / 2 - (tw + 16) / 2 - 4, (40 - th) / 2); } },
        { Alignment::centerStacked, Side::left, true,
            [](double W, double, double, double) { return Point(std::round((W - 16) / 2), 12 + 8); },
            [](double W, double, double tw, double th) { return Point(std::round((W - tw) / 2), (40 - th) / 2 - 8); } },
    };
    for (const auto& c : cases) {
        GradientButton button(
            "Title", ButtonType::momentaryChange, Size(120, 40), std::nullopt, std::nullopt, c.alignment);
        button.setImageAlignment(c.side);
        if (c.withImage)
            button.setImage(image);
        // Positions are applied in updateLayer, so it is called before the frames are read.
        button.updateLayer();
        // The title's measured size is fed into the expectations, so they hold whatever the font's
        // metrics.
        const Size text = button.textLayer()->textSize();
        const Rect title = button.textLayer()->frame();
        const auto expectedTitle = c.titleAt(120, 40, text.width, text.height);
        EXPECT_NEAR(title.origin.x, expectedTitle.x, 0.01) << description(c.alignment);
        EXPECT_NEAR(title.origin.y, expectedTitle.y, 0.01) << description(c.alignment);
        if (c.imageAt) {
            const auto expectedImage = c.imageAt(120, 40, text.width, text.height);
            EXPECT_NEAR(button.imageLayer()->frame().origin.x, expectedImage.x, 0.01) << description(c.alignment);
            EXPECT_NEAR(button.imageLayer()->frame().origin.y, expectedImage.y, 0.01) << description(c.alignment);
        }
    }
}

TEST(GradientButton, BorderChevronAndLongTitles)
{
    GradientButton button("A title far too long for this button", ButtonType::momentaryChange, Size(100, 30),
        std::nullopt, std::nullopt, Alignment::left);
    // With a border the gradient is inset by 1, (1, 1, 98, 28), and the accent layer shows.
    EXPECT_EQ(button.gradientLayer()->frame(), Rect(1, 1, 98, 28));
    EXPECT_FALSE(button.accentLayer()->isHidden());
    // The title ends 4 points before W − 4.
    EXPECT_NEAR(button.textLayer()->frame().maxX(), 100 - 4 - 4, 0.01);

    button.setShowDisclosureIndicator(true);
    const Rect chevron = button.stateDisclosureLayer()->frame();
    // The chevron sits 10 from the right edge and is centred on the height, y 15.
    EXPECT_EQ(chevron.origin, Point(100 - chevron.width() - 10, 15 - chevron.height() / 2));
    // With the chevron shown, the title's right end moves left by the chevron's width plus its
    // distance from the right edge, 2 × width + 10 in total.
    EXPECT_NEAR(button.textLayer()->frame().maxX(), 100 - 4 - (chevron.width() + 100 - chevron.origin.x) - 4, 0.01);

    button.setIsBordered(false);
    // Without a border the gradient fills the whole button and the accent is hidden.
    EXPECT_EQ(button.gradientLayer()->frame(), Rect(0, 0, 100, 30));
    EXPECT_TRUE(button.accentLayer()->isHidden());

    GradientButton bare("", ButtonType::momentaryChange, Size(40, 30));
    bare.setShowDisclosureIndicator(true);
    const Rect centred = bare.stateDisclosureLayer()->frame();
    // With an empty title the chevron is centred in the 40 × 30 button, at (20, 15).
    EXPECT_NEAR(centred.midX(), 20, 0.5);
    EXPECT_NEAR(centred.midY(), 15, 0.5);

    // The alignment realigns the title at once, the positions at the next pass.
    GradientButton later("Go", ButtonType::momentaryChange, Size(100, 30));
    const double x = later.textLayer()->frame().origin.x;
    later.setInteriorAlignment(Alignment::left);
    EXPECT_EQ(later.textLayer()->alignmentMode(), TextLayerAlignmentMode::left);
    EXPECT_EQ(later.textLayer()->frame().origin.x, x);
    later.updateLayer();
    EXPECT_EQ(later.textLayer()->frame().origin.x, 6);
}

TEST(GradientButton, MouseClicksByButtonType)
{
    struct Case {
        ButtonType type;
        ControlStateValue start;
        std::vector<ControlStateValue> afterEachClick;
    };
    // A momentary button is off again after each click. Toggle alternates off, on, off.
    // Push-on-push-off goes from mixed to off.
    const Case cases[] = {
        { ButtonType::momentaryChange, off, { off, off } },
        { ButtonType::toggle, off, { on, off, on } },
        { ButtonType::pushOnPushOff, mixed, { off } },
    };
    for (const auto& c : cases) {
        auto receiver = std::make_shared<PressReceiver>();
        auto button = connected(receiver);
        button->setButtonType(c.type);
        button->setState(c.start);
        int clicks = 0;
        for (auto expected : c.afterEachClick) {
            // The helper's arguments are the event time, the click count and the modifier flags.
            button->mouseDown(*mouse(EventType::leftMouseDown, 0, 1, ModifierFlags::option));
            // Non-toggling types show on while the mouse is down.
            if (!GradientButton::isToggling(c.type)) {
                EXPECT_EQ(button->state(), on);
            }
            // Sent on mouse-down, with the new state already set.
            EXPECT_EQ(receiver->actions, ++clicks);
            EXPECT_EQ(receiver->stateSeen, button->state());
            button->mouseDragged(*mouse(EventType::leftMouseDragged));
            button->mouseUp(*mouse(EventType::leftMouseUp));
            EXPECT_EQ(button->state(), expected) << rawValue(c.type);
        }
        // The flags kept are Option from the mouse-down that sent the action, not the flagless
        // mouse-up.
        EXPECT_EQ(button->modifierFlags(), ModifierFlags::option);
    }

    auto receiver = std::make_shared<PressReceiver>();
    auto disabled = connected(receiver);
    // A disabled button ignores both events: no state change, no action and no click left pending.
    disabled->setEnabled(false);
    disabled->setSendActionOnMouseDown(false);
    disabled->mouseDown(*mouse(EventType::leftMouseDown));
    disabled->mouseUp(*mouse(EventType::leftMouseUp));
    EXPECT_EQ(disabled->state(), off);
    EXPECT_EQ(receiver->actions, 0);
    EXPECT_FALSE(disabled->hasPendingClick());

    // No target, no action.
    auto lonely = std::make_shared<GradientButton>("Go");
    lonely->setAction("press:");
    // A button with an action but no target takes the mouse-down without a receiver.
    lonely->mouseDown(*mouse(EventType::leftMouseDown));
}

TEST(GradientButton, SingleAndDoubleClicksByTheirTiming)
{
    struct Up {
        double time;
        int clickCount;
    };
    struct Case {
        const char* name;
        std::vector<Up> ups;
        // (time, actions, double clicks) after moving the clock there.
        std::vector<std::tuple<double, int, int>> checks;
    };
    // With actions on mouse-up a single click acts only after 0.2 s: none at 0.19, one at 0.2. The
    // quick double's second up at 0.15 replaces the single with one double click at 0.35 (0.15 +
    // 0.2) and no action. The slow double's second up at 0.3 comes after the single has acted at
    // 0.2, and the double follows at 0.5.
    const Case cases[] = {
        { "single", { { 0, 1 } }, { { 0.19, 0, 0 }, { 0.2, 1, 0 }, { 1, 1, 0 } } },
        { "quick double", { { 0, 1 }, { 0.15, 2 } }, { { 0.3, 0, 0 }, { 0.35, 0, 1 }, { 1, 0, 1 } } },
        { "slow double", { { 0, 1 }, { 0.3, 2 } }, { { 0.2, 1, 0 }, { 0.5, 1, 1 } } },
    };
    for (const auto& c : cases) {
        ClickClock clock;
        auto receiver = std::make_shared<PressReceiver>();
        auto button = connected(receiver);
        button->setSendActionOnMouseDown(false);
        int doubles = 0;
        button->setDoubleClickHandler([&](GradientButton&) { ++doubles; });
        std::size_t next = 0;
        for (const auto& [time, actions, doubleClicks] : c.checks) {
            // Every click due by this check is fed in order, and the clock is moved to each click
            // first, so earlier timers fire before the next click arrives.
            while (next < c.ups.size() && c.ups[next].time <= time) {
                clock.advanceTo(c.ups[next].time);
                button->mouseDown(*mouse(EventType::leftMouseDown, c.ups[next].time, c.ups[next].clickCount));
                button->mouseUp(
                    *mouse(EventType::leftMouseUp, c.ups[next].time, c.ups[next].clickCount, ModifierFlags::shift));
                ++next;
            }
            clock.advanceTo(time);
            EXPECT_EQ(receiver->actions, actions) << c.name << " at " << time;
            EXPECT_EQ(doubles, doubleClicks) << c.name << " at " << time;
        }
        // The shift flags come from the mouse-ups, which sent the actions here.
        EXPECT_EQ(button->modifierFlags(), ModifierFlags::shift) << c.name;
    }

    // A pending click does not keep its button alive.
    ClickClock clock;
    auto receiver = std::make_shared<PressReceiver>();
    std::weak_ptr<GradientButton> weak;
    {
        auto button = connected(receiver);
        button->setSendActionOnMouseDown(false);
        // The button goes out of scope with a click still pending, and firing its timer later
        // sends nothing.
        button->mouseUp(*mouse(EventType::leftMouseUp));
        weak = button;
    }
    EXPECT_TRUE(weak.expired());
    clock.advanceTo(1);
    EXPECT_EQ(receiver->actions, 0);
}

TEST(GradientButton, KeyEquivalents)
{
    const auto returnCode = QRVKKeyboard::Keyboard::keyCode(QRVKKeyboard::Keyboard::Key::return_);
    std::uint16_t noKey = 0;
    // Walks up from 0 to the first key code that maps to no key.
    while (QRVKKeyboard::Keyboard::keyFromKeyCode(noKey))
        ++noKey;
    const std::string returnText = QRVKKeyboard::Keyboard::keyEquivalent(QRVKKeyboard::Keyboard::Key::return_);
    struct Case {
        std::optional<std::string> equivalent;
        ModifierFlags mask;
        std::uint16_t code;
        ModifierFlags flags;
        bool handled;
    };
    // Extra Shift blocks the match, but Caps Lock is ignored. A Command mask needs Command pressed
    // and is not matched without it.
    const Case cases[] = {
        { returnText, {}, returnCode, {}, true },
        { returnText, {}, returnCode, ModifierFlags::shift, false },
        { returnText, {}, returnCode, ModifierFlags::capsLock, true },
        { returnText, ModifierFlags::command, returnCode, ModifierFlags::command, true },
        { returnText, ModifierFlags::command, returnCode, {}, false },
        { returnText, {}, noKey, {}, false },
        // Without an equivalent the button takes no key, also none whose code names no key.
        { std::nullopt, {}, noKey, {}, false },
        { std::nullopt, {}, returnCode, {}, false },
    };
    for (const auto& c : cases) {
        auto receiver = std::make_shared<PressReceiver>();
        auto button = connected(receiver);
        button->setKeyEquivalent(c.equivalent);
        button->setKeyEquivalentModifierMask(c.mask);
        EXPECT_EQ(button->performKeyEquivalent(*key(c.code, c.flags)), c.handled) << c.code << " " << c.flags.rawValue;
        EXPECT_EQ(receiver->actions, c.handled ? 1 : 0);
        // A handled key sends the action and leaves the state off.
        EXPECT_EQ(button->state(), off);
    }
    // Without a target the key still counts as handled.
    auto lonely = std::make_shared<GradientButton>("Go");
    lonely->setKeyEquivalent(returnText);
    EXPECT_EQ(lonely->processKeyboardKeyDown(key(returnCode)), nullptr);
}

TEST(GradientButton, FlashReturnsToThePreviousStateAndSendsNothing)
{
    // Runs from off and from on. A flash shows on at once even when the button already is on.
    for (auto start : { off, on }) {
        auto receiver = std::make_shared<PressReceiver>();
        auto button = connected(receiver);
        button->setButtonType(ButtonType::toggle);
        button->setState(start);
        button->flash();
        EXPECT_EQ(button->state(), on);
        button->flash();
        // Each pending flash holds the button; overlapping flashes end in the state from before
        // the first.
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return button.use_count() == 1; }));
        EXPECT_EQ(button->state(), start);
        // Flashing never sends the action.
        EXPECT_EQ(receiver->actions, 0);
    }
}

TEST(GradientButton, DisposeEmptiesTheLayersAndCutsOffLateClicks)
{
    ClickClock clock;
    auto receiver = std::make_shared<PressReceiver>();
    auto button = connected(receiver);
    button->setImage(solid(Color::sRGB(1, 0, 0)));
    button->setSendActionOnMouseDown(false);
    int doubles = 0;
    button->setDoubleClickHandler([&](GradientButton&) { ++doubles; });
    // A mouse-up with click count 2 leaves a double click pending before dispose.
    button->mouseUp(*mouse(EventType::leftMouseUp, 0, 2));
    button->dispose();
    // dispose removes every sublayer, clears the image layer's contents and cancels the pending
    // click.
    EXPECT_TRUE(button->layer()->sublayers().empty());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(button->imageLayer()->contents()));
    EXPECT_FALSE(button->hasPendingClick());
    // Moving the clock after dispose fires neither the cancelled double click nor the action for
    // clicks made afterwards.
    clock.advanceTo(1);
    EXPECT_EQ(doubles, 0);
    button->mouseDown(*mouse(EventType::leftMouseDown));
    button->mouseUp(*mouse(EventType::leftMouseUp));
    clock.advanceTo(2);
    EXPECT_EQ(receiver->actions, 0);
    EXPECT_EQ(doubles, 0);
}

TEST(GradientButton, PointingHandOnlyOverAnEnabledButton)
{
    auto button = std::make_shared<GradientButton>(Rect(0, 0, 40, 20));
    // The cursor is reset to the arrow before each update, so any change shows in the check.
    Cursor::arrow()->set();
    button->cursorUpdate(*mouse(EventType::cursorUpdate));
    EXPECT_EQ(Cursor::current()->shape(), Cursor::Shape::pointingHand);
    Cursor::arrow()->set();
    button->setEnabled(false);
    button->cursorUpdate(*mouse(EventType::cursorUpdate));
    // A disabled button leaves the arrow in place.
    EXPECT_EQ(Cursor::current()->shape(), Cursor::Shape::arrow);
}
