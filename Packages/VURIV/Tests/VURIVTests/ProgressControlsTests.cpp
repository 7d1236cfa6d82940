/*
 * Unit tests for the progress controls: the circular ring and its cancelable variant, the
 * horizontal bar, and the progress panel with its optional cancel button. They check frames laid
 * out from each control's size and how progress values map to stroke and bar geometry. They also
 * check which keys and clicks cancel, and the order in which the target's action and the event
 * handler fire. The helpers build synthetic key and mouse events and small solid images. ActionLog
 * stands in as a target that accepts every action and records its selector.
 */
#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/Controls/Progress/CircularProgressControl.hpp"
#include "VURIV/Controls/Progress/HorizontalProgressControl.hpp"
#include "VURIV/Controls/Progress/ProgressPanelControl.hpp"

#include "Snapshot.hpp"

#include "ControlTestSupport.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/CGImage.hpp"
#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace platform;
using namespace VURIV;
using namespace VURIVTests;
using VURIVTests::KeyboardKey;

namespace {

// Records the actions it receives, in order, into a shared log.
class ActionLog : public Responder {
public:
    // Holds a reference, so the vector passed in must outlive the log.
    explicit ActionLog(std::vector<std::string>& log)
        : m_log(log)
    {
    }
    // Claims every selector, so any action sent to it reaches performAction.
    bool respondsToAction(const std::string&) const override { return true; }
    bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>&) override
    {
        // Records the selector and reports it handled.
        m_log.push_back(selector);
        return true;
    }

private:
    std::vector<std::string>& m_log;
};

std::shared_ptr<Event> keyDown(KeyboardKey key, ModifierFlags flags = {})
{
    // The character strings are empty, so only the key code and the flags describe the key.
    return Event::keyEvent(EventType::keyDown, {}, flags, 0, 0, "", "", false, std::uint16_t(key));
}

std::shared_ptr<Event> click(EventType type)
{
    // A press at (5, 5) with no modifiers, zero time and no window; tests hand it straight to a
    // button's mouse handlers.
    return Event::mouseEvent(type, { 5, 5 }, {}, 0, 0);
}

CGImageRef solidImage(qt::Rgba color)
{
    // Each call makes a new 4 by 4 image, so images of different colours compare unequal as layer
    // contents.
    qt::Bitmap bitmap(4, 4);
    bitmap.fill(color);
    return std::make_shared<CGImage>(std::move(bitmap));
}

} // namespace

TEST(CircularProgress, ARingSitsTwoPointsInsideItsControlAndShowsTheLastFractionOfTheCircle)
{
    auto control = std::make_shared<CircularProgressControl>(Rect(0, 0, 40, 40));
    auto& ring = *control->progressLayer();
    // The ring is inset 2 points on every side of the 40 by 40 control, leaving 36 by 36.
    EXPECT_EQ(ring.frame(), Rect(2, 2, 36, 36));
    const Rect circle = ring.progressLayer()->path().boundingBox();
    EXPECT_NEAR(circle.width(), 36, 1e-9); // radius 18: the 2-point stroke straddles it
    EXPECT_NEAR(circle.midX(), 18, 1e-9);
    // The path starts at the top.
    EXPECT_NEAR(ring.progressLayer()->path().elements().front().points[0].y, 36, 1e-9);
    ASSERT_TRUE(ring.trackLayer());
    EXPECT_EQ(ring.trackLayer()->strokeColor(), Color::calibratedWhite(1.0 / 3.0));

    struct Case {
        double progress;
        double strokeStart;
    } cases[] = { { 0.25, 0.75 }, { 0, 1 }, { -0.3, 1 }, { NAN, 1 }, { 1.5, -0.5 } };
    for (auto& c : cases) {
        // Each case starts from 0.5, so every value is a real change even where the previous case
        // ended on the same value.
        control->setDoubleValue(0.5);
        control->setDoubleValue(c.progress);
        // strokeStart is 1 minus the progress: 0.25 gives 0.75, and zero, negative and NaN all
        // give 1, so nothing is drawn. 1.5 is not clamped and gives -0.5.
        EXPECT_DOUBLE_EQ(ring.progressLayer()->strokeStart(), c.strokeStart) << c.progress;
        // In every case the arc ends at 1, so progress only moves its start.
        EXPECT_DOUBLE_EQ(ring.progressLayer()->strokeEnd(), 1.0) << c.progress;
    }
}

TEST(CircularProgress, TheTrackComesAndGoesWithDrawBackgroundAndTakesTheCurrentLook)
{
    auto owned = std::make_shared<CircularProgressLayer>(Size(20, 20));
    auto& ring = *owned;
    // Only the arc takes the new width.
    ring.setStrokeWidth(4);
    EXPECT_EQ(ring.progressLayer()->lineWidth(), 4);
    EXPECT_EQ(ring.trackLayer()->lineWidth(), 2); // the track keeps the width it was made with
    // Turning the background off removes the track layer, leaving only the arc.
    ring.setDrawBackground(false);
    EXPECT_FALSE(ring.trackLayer());
    EXPECT_EQ(ring.sublayers().size(), 1u);

    // Set while there is no track. The track made below takes these colours and the current width
    // of 4.
    ring.setTrackColor(Color::sRGB(1, 0, 0));
    ring.setInteriorBackgroundColor(Color::sRGB(0, 0, 1));
    ring.setDrawBackground(true);
    auto track = ring.trackLayer();
    ASSERT_TRUE(track);
    EXPECT_EQ(ring.sublayers().front(), track); // below the arc
    EXPECT_EQ(track->lineWidth(), 4);
    EXPECT_EQ(track->strokeColor(), Color::sRGB(1, 0, 0));
    EXPECT_EQ(track->fillColor(), Color::sRGB(0, 0, 1));
    EXPECT_TRUE(track->path().isEmpty()); // drawn from the next layout on
    // Setting progress lays the ring out, which gives the track its path.
    ring.setProgress(0.1);
    EXPECT_FALSE(track->path().isEmpty());

    EXPECT_EQ(CircularProgressLayer::directionFromRawValue(-1.0), CircularProgressLayer::Direction::clockwise);
    // 0.5 is no direction, so the call gives no value.
    EXPECT_FALSE(CircularProgressLayer::directionFromRawValue(0.5));
}

// The button is sized from the control's frame when that frame is known, never from a frame too
// small to hold it.
TEST(CircularProgress, TheCancelButtonIsSizedAtLayoutAndOnResize)
{
    // Zero frame; the button starts at 20 by 20 before any layout.
    auto control = CircularProgressCancelableControl::make(Rect());
    auto button = control->cancelButton();
    EXPECT_EQ(button->frame().size, Size(20, 20));
    // Layout with a zero frame gives the button a zero size.
    control->layoutSubtreeIfNeeded();
    EXPECT_EQ(button->frame().size, Size(0, 0));
    control->setFrameSize({ 40, 40 });
    // The button fills the control's bounds inset by 2, so 40 by 40 gives (2, 2, 36, 36).
    EXPECT_EQ(button->frame(), Rect(2, 2, 36, 36));

    // Made before it has a window, laid out by the window it joins.
    auto window = Window::make(Rect(0, 0, 200, 200), { StyleMask::borderless });
    auto later = CircularProgressCancelableControl::make(Rect(10, 10, 30, 30));
    window->contentView()->addSubview(later);
    // The window's layout reaches the control, so 30 by 30 gives (2, 2, 26, 26).
    window->layoutIfNeeded();
    EXPECT_EQ(later->cancelButton()->frame(), Rect(2, 2, 26, 26));
    window->close();
}

TEST(CircularProgress, TheCancelButtonCoversTheRingAndSendsTheActionBeforeTheHandler)
{
    auto control = CircularProgressCancelableControl::make(Rect(0, 0, 30, 30));
    auto button = control->cancelButton();
    EXPECT_EQ(button->superview(), control);
    EXPECT_EQ(button->frame().size, Size(20, 20)) << "until the control is laid out";
    control->layoutSubtreeIfNeeded();
    EXPECT_EQ(button->frame(), Rect(2, 2, 26, 26));
    EXPECT_EQ(button->kind(), PanelButton::Kind::reset);

    std::vector<std::string> log;
    auto receiver = std::make_shared<ActionLog>(log);
    control->setTarget(receiver);
    control->setAction("stopLoading:");
    control->setEventHandler([&] { log.push_back("handler"); });
    // Mouse down alone fires both: the action to the target first, then the handler.
    button->mouseDown(*click(EventType::leftMouseDown));
    EXPECT_EQ(log, (std::vector<std::string> { "stopLoading:", "handler" }));
    EXPECT_EQ(button->state(), ControlStateValue::on); // momentary: on only while pressed
    button->mouseUp(*click(EventType::leftMouseUp));
    EXPECT_EQ(button->state(), ControlStateValue::off);
}

TEST(HorizontalProgress, ProgressIsClampedAndTheBarFollowsWidthChanges)
{
    auto control = std::make_shared<HorizontalProgressControl>(Rect(0, 0, 200, 10));
    // The frame given to the constructor does not size the layer; only a later size change does.
    EXPECT_EQ(control->progressLayer()->frame().size, Size(0, 0)); // sized by the first size change
    control->setFrameSize({ 100, 10 });
    auto& layer = *control->progressLayer();
    auto& bar = *layer.activeLayer();
    // The corner radius is half the 10-point height, for both the track layer and the bar.
    EXPECT_EQ(layer.cornerRadius(), 5);
    EXPECT_EQ(bar.cornerRadius(), 5);

    struct Case {
        double value;
        double stored;
        double width;
    } cases[] = { { -0.5, 0, 0 }, { 0.25, 0.25, 25 }, { 1.7, 1, 100 } };
    for (auto& c : cases) {
        // Values are clamped to 0...1, and the bar is the stored progress times the control's
        // width: 0.25 of 100 is 25.
        control->setDoubleValue(c.value);
        EXPECT_EQ(control->progress(), c.stored) << c.value;
        EXPECT_EQ(bar.frame(), Rect(0, 0, c.width, 10)) << c.value;
    }

    // A wider control widens the bar at once, without a new value.
    control->setProgress(0.5);
    // 0.5 of the new 300-point width is 150.
    control->setFrameSize({ 300, 10 });
    EXPECT_EQ(bar.frame().width(), 150);

    // A value set while the layer has no width shows once the layer is sized.
    HorizontalProgressLayer unsized;
    unsized.setProgress(0.4);
    // The value is held until the layer has a width: 0.4 of 50 is 20.
    unsized.setFrameSize({ 50, 6 });
    EXPECT_EQ(unsized.activeLayer()->frame(), Rect(0, 0, 20, 6));

    // The bar: the active colour darkened by 0.4, then the colour.
    EXPECT_EQ(bar.colors(),
        (std::vector<Color> {
            QRVKUtils::darker(MUVUtils::MUVColor::secondaryColor(), 0.4), MUVUtils::MUVColor::secondaryColor() }));
}

TEST(HorizontalProgress, IndeterminatePulsesOnceAndStopsAtFullOpacity)
{
    auto control = std::make_shared<HorizontalProgressControl>(Rect(0, 0, 100, 6));
    auto& layer = *control->progressLayer();
    control->setIndeterminate(true);
    // Turning indeterminate on adds an opacity animation to the layer.
    auto pulse = layer.animationForKey("opacity");
    ASSERT_TRUE(pulse);
    // A second on keeps the first animation rather than replacing it.
    control->setIndeterminate(true);
    EXPECT_EQ(layer.animationForKey("opacity"), pulse); // one pulse only
    control->setIndeterminate(false);
    EXPECT_FALSE(layer.animationForKey("opacity"));
    // Off removes the pulse and leaves the layer fully opaque.
    EXPECT_EQ(layer.opacity(), 1.0f);
}

TEST(ProgressPanel, LaysOutImageTextBarAndButtonAndShortensTheBarForCancelling)
{
    auto panel = ProgressPanelControl::make();
    // make() without a frame gives 439 by 72.
    EXPECT_EQ(panel->frame(), Rect(0, 0, 439, 72));
    EXPECT_EQ(panel->imageLayer()->frame(), Rect(15, 20, 32, 32));
    // Text and bar both start at x 60 and are 359 wide, ending 20 points short of the right edge
    // at 439.
    EXPECT_EQ(panel->textLayer()->frame(), Rect(60, 32, 359, 16));
    EXPECT_EQ(panel->progressIndicator()->frame(), Rect(60, 20, 359, 6));
    EXPECT_TRUE(panel->cancelButton()->isHidden());
    EXPECT_EQ(panel->cancelButton()->kind(), PanelButton::Kind::close);

    panel->setAllowCancel(true);
    // Allowing cancel shortens the text and the bar by 30, to 329, and shows a 20 by 20 button at
    // x 393, ending 26 points from the right edge.
    EXPECT_EQ(panel->progressIndicator()->frame(), Rect(60, 20, 329, 6));
    EXPECT_EQ(panel->textLayer()->frame(), Rect(60, 32, 329, 16));
    EXPECT_EQ(panel->cancelButton()->frame(), Rect(393, 14, 20, 20));
    EXPECT_FALSE(panel->cancelButton()->isHidden());
    panel->setAllowCancel(false);
    EXPECT_TRUE(panel->cancelButton()->isHidden());
    EXPECT_EQ(panel->progressIndicator()->frame().width(), 359);

    panel->setFrameSize({ 300, 72 });
    // On a 300-wide panel the bar is 300 - 60 - 20 = 220 wide, and 190 with the cancel button.
    EXPECT_EQ(panel->progressIndicator()->frame().width(), 220);
    panel->setAllowCancel(true);
    EXPECT_EQ(panel->progressIndicator()->frame().width(), 190);
}

TEST(ProgressPanel, CancelKeysAreTakenOnlyWhileCancellingIsAllowed)
{
    auto panel = ProgressPanelControl::make();
    int cancels = 0;
    panel->setEventHandler([&](ProgressPanelControl::Event) { ++cancels; });
    struct Case {
        KeyboardKey key;
        ModifierFlags flags;
        bool taken;
    } cases[] = {
        { KeyboardKey::escape, {}, true },
        { KeyboardKey::period, ModifierFlags::command, true },
        { KeyboardKey::escape, ModifierFlags::shift, false },
        { KeyboardKey::period, ModifierFlags::command | ModifierFlags::option, false },
        { KeyboardKey::period, {}, false },
        { KeyboardKey::w, ModifierFlags::command, false },
    };
    // With cancelling off no key is taken, not even Escape or Command-period.
    for (auto& c : cases)
        EXPECT_FALSE(panel->performKeyEquivalent(*keyDown(c.key, c.flags))) << int(c.key);
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(panel->isCanceled());

    panel->setAllowCancel(true);
    for (auto& c : cases)
        EXPECT_EQ(panel->performKeyEquivalent(*keyDown(c.key, c.flags)), c.taken) << int(c.key);
    EXPECT_EQ(cancels, 2); // every request reaches the handler
    EXPECT_TRUE(panel->isCanceled());

    // Without a handler a cancel still counts and the key is still taken.
    auto bare = ProgressPanelControl::make();
    bare->setAllowCancel(true);
    // Escape is taken and marks the panel canceled even with no handler set.
    EXPECT_TRUE(bare->performKeyEquivalent(*keyDown(KeyboardKey::escape)));
    EXPECT_TRUE(bare->isCanceled());
    // The button does the same.
    auto clicked = ProgressPanelControl::make();
    clicked->setAllowCancel(true);
    // The cancel button cancels on mouse down, without a mouse up.
    clicked->cancelButton()->mouseDown(*click(EventType::leftMouseDown));
    EXPECT_TRUE(clicked->isCanceled());
}

TEST(ProgressPanel, UpdatesKeepWhatTheyAreNotGivenAndImagesFallBack)
{
    auto panel = ProgressPanelControl::make();
    panel->setString("Rendering");
    const auto red = solidImage({ 1, 0, 0, 1 });
    // No text keeps the string set before.
    panel->update(0.5, std::nullopt, nullptr);
    EXPECT_EQ(panel->progress(), 0.5);
    EXPECT_EQ(std::get<std::string>(panel->textLayer()->string()), "Rendering");
    // New text replaces the string and also becomes the tool tip; the given image goes into the
    // image layer.
    panel->update(0.7, std::string("Bouncing"), red);
    EXPECT_EQ(std::get<std::string>(panel->textLayer()->string()), "Bouncing");
    EXPECT_EQ(panel->toolTip(), "Bouncing");
    EXPECT_EQ(panel->imageLayer()->contents(), LayerContents(red));

    const auto blue = solidImage({ 0, 0, 1, 1 });
    panel->setImage(nullptr);
    panel->setDefaultImage(blue);
    // With no image set, the layer falls back to the default image; with neither, its contents are
    // empty.
    panel->updateImageLayer();
    EXPECT_EQ(panel->imageLayer()->contents(), LayerContents(blue));
    panel->setDefaultImage(nullptr);
    panel->updateImageLayer();
    EXPECT_EQ(panel->imageLayer()->contents(), LayerContents());
}
