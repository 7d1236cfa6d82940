/*
 * Tests DragSegmentedControl, SegmentedLayerControl, TabView and SegmentedLayerTabController:
 * segment setup and geometry, drag, click and double-click events, choosing with Home/End and the
 * page keys, selection bookkeeping across inserts and removals, tooltips, and keeping the tab bar
 * and the tab view in step. WindowFixture, built on ShownWindowTest, shows a 600 × 300 window. It
 * sends real mouse and key events through the application, so they go through hit testing and the
 * first responder; other tests call control methods directly. The helpers below build controls
 * from segment names and turn DragSegmentedControl's variant events into strings such as
 * "click(1)", so a whole sequence of events can be compared as one vector.
 */
#include "VURIV/Controls/SegmentedControl/DragSegmentedControl.hpp"
#include "VURIV/Controls/SegmentedLayerControl/SegmentedLayerControl.hpp"
#include "VURIV/Controls/TabView/SegmentedLayerTabController.hpp"

#include "ActionCounter.hpp"
#include "ShownWindowTest.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/KeyCode.hpp"
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/AppKit/TrackingArea.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

using namespace platform;
using namespace VURIV;
using VURIVTests::ActionCounter;
using VURIVTests::ShownWindowTest;

namespace {

std::shared_ptr<Image> solid(Color color)
{
    // The 16-point width is the image room in the text-offset cases, 6 + 16 + 4.
    return QRVKUtils::imageWithColor(color, { 16, 16 });
}

// A window whose content view (unflipped, at the origin) takes the control; window points are
// content points.
class WindowFixture : public ShownWindowTest {
protected:
    void SetUp() override
    {
        // Shows the window at (100, 100), 600 × 300, and keeps its content view, where each test
        // adds its control.
        showWindow(Rect(100, 100, 600, 300));
        content = window->contentView();
    }

    std::shared_ptr<platform::Event> mouse(EventType type, Point at, int clicks = 1)
    {
        // The event carries the current uptime and this window's number so the application
        // delivers it to this window; clicks is the click count, 2 for the second press of a
        // double click.
        return platform::Event::mouseEvent(type, at, {}, Event::uptime(), window->windowNumber(), 0, clicks);
    }
    // A press and release posted to the application, as a person clicks.
    void click(Point at, int clicks = 1)
    {
        // Both events are delivered in order, press first, so the control sees a complete click.
        deliver({ mouse(EventType::leftMouseDown, at, clicks), mouse(EventType::leftMouseUp, at, clicks) });
    }
    // A key pressed while the window has the keyboard.
    void press(std::uint16_t code, ModifierFlags flags = {})
    {
        // The key carries only a code and modifiers, with empty characters, and is sent through
        // the application so it reaches the window's first responder.
        Application::shared()->sendEvent(platform::Event::keyEvent(
            EventType::keyDown, {}, flags, Event::uptime(), window->windowNumber(), "", "", false, code));
    }

    std::shared_ptr<View> content;
};

std::string describe(const DragSegmentedControl::Event& event)
{
    // Every event alternative must have an index member for this lambda to compile. The last
    // branch names any type not matched before it.
    return std::visit(
        [](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            const char* name = std::is_same_v<T, DragSegmentedControl::Click> ? "click"
                : std::is_same_v<T, DragSegmentedControl::DoubleClick>        ? "doubleClick"
                : std::is_same_v<T, DragSegmentedControl::DragUpdated>        ? "dragUpdated"
                                                                              : "dragPerformed";
            return std::string(name) + "(" + std::to_string(e.index) + ")";
        },
        event);
}

// A drag segmented control of the segments "A", "B" and "C" in `content`, each of its events described
// in `events`.
std::shared_ptr<DragSegmentedControl> segmentsABC(View& content, double width, std::vector<std::string>& events)
{
    // Each segment of this control is 120 wide by default, so A, B and C span 0–120, 120–240 and
    // 240–360.
    auto control = std::make_shared<DragSegmentedControl>(Rect(0, 0, width, 24));
    content.addSubview(control);
    for (auto name : { "A", "B", "C" })
        control->appendSegment(name, nullptr);
    control->setEventHandler(
        [&events](const DragSegmentedControl::Event& event) { events.push_back(describe(event)); });
    return control;
}

std::vector<std::string> labels(const SegmentedControl& control)
{
    // Labels are read by index from 0 up to segmentCount − 1.
    std::vector<std::string> list;
    for (int i = 0; i < control.segmentCount(); ++i)
        list.push_back(control.labelForSegment(i));
    return list;
}

} // namespace

// MARK: - Drag segmented control

TEST(DragSegmentedControl, SetsUpAppendedAndInsertedSegments)
{
    auto control = std::make_shared<DragSegmentedControl>(Rect(0, 0, 400, 24));
    const auto fallback = solid(Color::sRGB(1, 0, 0));
    control->setDefaultImage(fallback);
    control->appendSegment("A", nullptr);
    // A segment appended without an image shows the default image.
    EXPECT_EQ(control->imageForSegment(0), fallback);
    // An appended segment gets width 120, a tag equal to its index, and its label as tooltip.
    EXPECT_EQ(control->widthForSegment(0), 120);
    EXPECT_EQ(control->tagForSegment(0), 0);
    EXPECT_EQ(control->toolTipForSegment(0), "A");
    EXPECT_EQ(control->alignmentForSegment(0), TextAlignment::left);
    EXPECT_EQ(control->imageScalingForSegment(0), ImageScaling::scaleProportionallyDown);

    auto plain = std::make_shared<DragSegmentedControl>(Rect(0, 0, 400, 24));
    plain->appendSegment("A", nullptr);
    plain->appendSegment("B", nullptr);
    // Setting the width after appending still applies to every segment, and a later insert at 0
    // also takes 80 and renumbers the tags.
    plain->setSegmentWidth(80);
    plain->insertSegment("X", nullptr, 0);
    EXPECT_EQ(labels(*plain), (std::vector<std::string> { "X", "A", "B" }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plain->tagForSegment(i), i);
        EXPECT_EQ(plain->toolTipForSegment(i), plain->labelForSegment(i));
        EXPECT_EQ(plain->widthForSegment(i), 80) << "every segment takes the current width";
    }
    // An index past the end, such as 99, appends.
    plain->insertSegment("Z", nullptr, 99);
    EXPECT_EQ(labels(*plain), (std::vector<std::string> { "X", "A", "B", "Z" })) << "a far index appends";
}

TEST(DragSegmentedControl, TakesEveryRegisteredDragInTheProductLook)
{
    DragSegmentedControl control;
    EXPECT_EQ(control.registeredDraggedTypes(),
        (std::vector<std::string> {
            "public.utf8-plain-text", "public.file-url", "NSFilenamesPboardType", "com.apple.finder.node" }));
    EXPECT_EQ(control.selectedSegmentBezelColor(), MUVUtils::MUVColor::buttonHighlightColor());
    EXPECT_TRUE(control.isSpringLoaded());
}

// Across 0–120, 120–240 and 240–360, x 250 is C and 300 stays on C, so only the first of those
// reports. 100 then 50 both fall in A, which reports once. 450 lies past 360 and on no segment, so
// nothing is reported, yet the drag is still accepted as a copy.
TEST_F(WindowFixture, DragSegmentedControlReportsTheSegmentUnderADragOncePerChange)
{
    std::vector<std::string> events;
    auto control = segmentsABC(*content, 500, events);
    DraggingInfo info(Pasteboard::withUniqueName(), {}, DragOperation::copy, 1);
    auto moveTo = [&](double x) {
        // Window points are content points here, so x maps directly to the segment spans.
        info.setDraggingLocation(window, { x, 10 });
        return control->draggingUpdated(info);
    };
    EXPECT_EQ(control->draggingEntered(info), DragOperation::copy);
    EXPECT_EQ(moveTo(250), DragOperation::copy);
    EXPECT_EQ(moveTo(300), DragOperation::copy);
    moveTo(100);
    moveTo(50);
    // Right of the three segments the index would name no segment.
    EXPECT_EQ(moveTo(450), DragOperation::copy);
    EXPECT_EQ(events, (std::vector<std::string> { "dragUpdated(2)", "dragUpdated(0)" }));
    // The selection follows the last segment reported under the drag.
    EXPECT_EQ(control->selectedSegment(), 0);
    EXPECT_TRUE(control->performDragOperation(info));
    EXPECT_EQ(events.back(), "dragPerformed(0)");
    control->setEventHandler(nullptr);
    EXPECT_TRUE(control->performDragOperation(info)) << "a drop without a handler is still taken";
}

// At 360 wide, x 150 falls in B (120–240). The second press, with a click count of 2, reports only
// doubleClick and no further click.
TEST_F(WindowFixture, DragSegmentedControlClickThenDoubleClick)
{
    std::vector<std::string> events;
    auto control = segmentsABC(*content, 360, events);
    click({ 150, 10 }, 1);
    click({ 150, 10 }, 2);
    EXPECT_EQ(events, (std::vector<std::string> { "click(1)", "doubleClick(1)" }));
}

// MARK: - Segmented layer control

namespace {

std::shared_ptr<SegmentedLayerControl> layerControl(Rect frame, std::vector<std::string> names)
{
    auto control = std::make_shared<SegmentedLayerControl>(frame);
    // Segments are inserted in list order, so their indices follow the order of names.
    control->insertSegments(names);
    return control;
}

std::vector<Rect> frames(const SegmentedLayerControl& control)
{
    std::vector<Rect> list;
    for (auto& segment : control.segments())
        list.push_back(segment->frame());
    return list;
}

} // namespace

// Between segments lies a 2-point gap: (300 − 2 × 2) / 3 = 98.6667 wide, and each segment starts
// 100.6667 after the previous one. With a margin of (4, 3), (300 − 8 − 4) / 3 = 96 wide and 24 − 6
// = 18 high, starting at 4, 102 and 200.
TEST(SegmentedLayerControl, LaysOutEquallyWideSegments)
{
    auto control = layerControl({ 0, 0, 300, 24 }, { "A", "B", "C" });
    const auto plain = frames(*control);
    ASSERT_EQ(plain.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(plain[std::size_t(i)].width(), 98.6667, 1e-4);
        EXPECT_NEAR(plain[std::size_t(i)].minX(), i * 100.6667, 1e-4);
        EXPECT_EQ(plain[std::size_t(i)].height(), 24);
    }
    control->setMargin({ 4, 3 });
    control->relayout();
    const auto inset = frames(*control);
    const double xs[] = { 4, 102, 200 };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(inset[std::size_t(i)], Rect(xs[i], 3, 96, 18));

    // Ten segments in 40 points would be narrower than the minimum: the frames stay.
    auto crowded = layerControl({ 0, 0, 300, 24 }, { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" });
    const auto before = frames(*crowded);
    // (40 − 9 × 2) / 10 = 2.2 is below the minimum width, so relayout leaves every frame as it
    // was.
    crowded->setFrameSize({ 40, 24 });
    EXPECT_EQ(frames(*crowded), before);
}

// Text shows only from 45 points wide. With an image, text starts at 6 + 16 + 4 = 26 and runs to
// the right edge. Text alone starts at 6 and is 10 narrower than the segment, so an 80-wide
// segment has 70 of text. At 44 wide, the image alone sits at trunc((44 − 16) / 2) = 14.
TEST(SegmentedLayerControl, SegmentShowsTextFromFortyFivePoints)
{
    MUVUtils::ButtonImageState images(solid(Color::sRGB(1, 0, 0)), nullptr, std::nullopt);
    struct Case {
        const char* name;
        double width;
        bool withImage;
        bool textShown;
        double textX;
    };
    const Case cases[] = {
        { "44 wide with image", 44, true, false, 0 },
        { "45 wide with image", 45, true, true, 6 + 16 + 4 },
        { "80 wide, text only", 80, false, true, 6 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SegmentedLayerControl control({ 0, 0, c.width, 24 });
        control.insertSegment("Title", c.withImage ? std::optional(images) : std::nullopt);
        const auto& segment = *control.segments().front();
        EXPECT_EQ(segment.textLayer()->isHidden(), !c.textShown);
        if (c.textShown) {
            EXPECT_EQ(segment.textLayer()->frame().minX(), c.textX);
            EXPECT_EQ(segment.textLayer()->frame().width(), c.width - (c.withImage ? c.textX : 10));
        } else {
            // The image alone, centred on whole points.
            EXPECT_EQ(segment.imageLayer()->frame().minX(), std::trunc((c.width - 16) / 2));
        }
    }

    SegmentedLayerControl textMode({ 0, 0, 100, 24 });
    // In text mode the image is hidden, but the text still starts at 26.
    textMode.setDisplayMode(SegmentLayer::DisplayMode::text);
    textMode.insertSegment("Title", images);
    EXPECT_TRUE(textMode.segments().front()->imageLayer()->isHidden());
    EXPECT_EQ(textMode.segments().front()->textLayer()->frame().minX(), 26) << "text keeps the image's room";

    SegmentedLayerControl rounded({ 0, 0, 200, 20 });
    // Twice the radius is 24, which is not below the 20-point height, so the segment gets an empty
    // path.
    rounded.setSegmentCornerRadius(12);
    rounded.insertSegments({ "A", "B" });
    EXPECT_TRUE(rounded.segments().front()->path().isEmpty()) << "24 is not below 20: no rounded path";
}

TEST(SegmentedLayerControl, SegmentColoursFollowStateAndTheSharedSet)
{
    auto control = layerControl({ 0, 0, 200, 24 }, { "A", "B" });
    using MUVUtils::MUVColor;
    const auto& on = *control->segments()[0];
    control->selectSegment(0);
    // Selected: dark highlight fill and secondary text. Unselected: component background and text
    // colour. Neither draws a stroke until highlighted, which adds a 1-point highlight-coloured
    // stroke.
    EXPECT_EQ(on.fillColor(), MUVColor::buttonDarkHighlightColor());
    EXPECT_EQ(on.textLayer()->foregroundColor(), MUVColor::secondaryColor());
    EXPECT_EQ(control->segments()[1]->fillColor(), MUVColor::componentBackgroundColor());
    EXPECT_EQ(control->segments()[1]->textLayer()->foregroundColor(), MUVColor::textColor());
    EXPECT_EQ(on.lineWidth(), 0);
    control->segments()[1]->setHighlighted(true);
    EXPECT_EQ(control->segments()[1]->lineWidth(), 1);
    EXPECT_EQ(control->segments()[1]->strokeColor(), MUVColor::buttonDarkHighlightColor());
    EXPECT_EQ(control->segments()[0]->colors(), control->colors()) << "segments share the control's set";
}

// Segment 0 ends at 98.6667 and segment 1 starts at 100.6667, so 99.5 hits the gap: nothing is
// selected and no action is sent. A press on the selected segment keeps it selected but sends the
// action again. With setAllowNoSelection(true), the same press deselects it and also sends the
// action.
TEST_F(WindowFixture, SegmentedLayerControlClicksSelectAndSendTheAction)
{
    auto control = layerControl({ 0, 0, 300, 24 }, { "A", "B", "C" });
    content->addSubview(control);
    auto receiver = std::make_shared<ActionCounter>("changed:");
    control->setTarget(receiver);
    control->setAction("changed:");
    auto press = [&](double x) { control->mouseDown(*mouse(EventType::leftMouseDown, { x, 12 })); };

    press(99.5); // in the padding between the first two segments
    EXPECT_FALSE(control->selectedIndex());
    EXPECT_EQ(receiver->count, 0);
    press(150);
    EXPECT_EQ(control->selectedIndex(), 1);
    EXPECT_EQ(control->selectedTitle(), "B");
    EXPECT_EQ(control->segments()[1]->state(), ControlStateValue::on);
    EXPECT_EQ(receiver->count, 1);
    press(150);
    EXPECT_EQ(control->selectedIndex(), 1) << "the selected segment stays selected";
    EXPECT_EQ(receiver->count, 2);
    control->setAllowNoSelection(true);
    press(150);
    EXPECT_FALSE(control->selectedIndex());
    EXPECT_EQ(control->segments()[1]->state(), ControlStateValue::off);
    EXPECT_EQ(receiver->count, 3);

    control->selectSegment(2);
    // From code, the out-of-range indices −1 and 3 are ignored, and no selection from code sends
    // an action.
    control->selectSegment(-1);
    control->selectSegment(3);
    EXPECT_EQ(control->selectedIndex(), 2);
    EXPECT_EQ(receiver->count, 3) << "code sends no action";
}

// Home and End choose the first and the last segment that can be chosen, as a click on it does;
// at that end already they send nothing.
TEST_F(WindowFixture, HomeAndEndChooseTheEndSegments)
{
    std::vector<std::string> events;
    auto drag = segmentsABC(*content, 300, events);
    // C is disabled, so End goes to B and reports click(1). A second End, with B already chosen,
    // sends nothing. Home goes to A, and a second Home sends nothing.
    drag->setEnabled(false, 2);
    drag->setSelectedSegment(0);
    ASSERT_TRUE(window->makeFirstResponder(drag));
    for (auto key : { keyCode::end, keyCode::end, keyCode::home, keyCode::home })
        press(key);
    EXPECT_EQ(events, (std::vector<std::string> { "click(1)", "click(0)" })) << "C is disabled";
    EXPECT_EQ(drag->selectedSegment(), 0);

    auto layered = std::make_shared<SegmentedLayerControl>(Rect(0, 100, 300, 24));
    content->addSubview(layered);
    layered->insertSegments({ "One", "Two", "Three" });
    // Starting from "Two": End selects "Three" (first action), End again does nothing, Home
    // selects "One" (second action).
    layered->selectSegment(1);
    auto receiver = std::make_shared<ActionCounter>("chosen:");
    layered->setTarget(receiver);
    layered->setAction("chosen:");
    ASSERT_TRUE(window->makeFirstResponder(layered));
    for (auto key : { keyCode::end, keyCode::end, keyCode::home })
        press(key);
    EXPECT_EQ(layered->selectedIndex(), 0);
    EXPECT_EQ(receiver->count, 2);
}

TEST(SegmentedLayerControl, SelectionFollowsInsertsAndRemovals)
{
    auto control = layerControl({ 0, 0, 300, 24 }, { "A", "B", "C" });
    control->selectSegment(1);
    // Inserting before the selection moves its index from 1 to 2; inserting after it at 3 leaves
    // it at 2. The list is then X, A, B, Y, C, and removing X brings B back to 1.
    control->insertSegment("X", std::nullopt, 0);
    EXPECT_EQ(control->selectedIndex(), 2);
    EXPECT_EQ(control->selectedTitle(), "B") << "the lit segment and the index agree";
    control->insertSegment("Y", std::nullopt, 3);
    EXPECT_EQ(control->selectedIndex(), 2);
    control->remove(0);
    EXPECT_EQ(control->selectedTitle(), "B");
    control->remove(1);
    EXPECT_FALSE(control->selectedIndex()) << "removing the selected segment clears the selection";

    // Only A, Y and C remain, so index 3 throws an Error with description "invalid index" and code
    // 1, and nothing is removed.
    try {
        control->remove(3);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.localizedDescription(), "invalid index");
        EXPECT_EQ(error.code(), 1);
    }
    EXPECT_EQ(control->segments().size(), 3u);
    EXPECT_THROW(control->remove(-1), Error);

    auto named = layerControl({ 0, 0, 400, 24 }, { "A", "B", "B", "C" });
    const Rect lastFrame = named->segments()[3]->frame();
    // Removal by name takes every segment with that title, here both Bs, and C keeps the frame it
    // had at index 3.
    named->remove(std::string("B"));
    ASSERT_EQ(named->segments().size(), 2u);
    EXPECT_EQ(named->title(1), "C");
    EXPECT_EQ(named->segments()[1]->frame(), lastFrame) << "removal by name lays nothing out";
    // An index past the end gives no title rather than throwing.
    EXPECT_FALSE(named->title(2));

    auto empty = layerControl({ 0, 0, 300, 24 }, {});
    EXPECT_TRUE(empty->segments().empty());
    // Inserting into an empty control selects nothing, and every new segment starts off.
    empty->insertSegments({ "A", "B" });
    EXPECT_EQ(empty->segments().size(), 2u);
    EXPECT_FALSE(empty->selectedIndex());
    EXPECT_EQ(empty->segments()[0]->state(), ControlStateValue::off);
}

TEST_F(WindowFixture, SegmentedLayerControlShowsTheTitleUnderTheMouseAsTooltip)
{
    auto control = layerControl({ 0, 0, 300, 24 }, { "A", "B", "C" });
    content->addSubview(control);
    // Without setShowToolTips no tracking area exists, and mouse moves leave the tooltip empty.
    control->updateTrackingAreas();
    EXPECT_FALSE(control->trackingArea());
    control->mouseMoved(*mouse(EventType::mouseMoved, { 150, 12 }));
    EXPECT_EQ(control->toolTip(), "") << "no tooltips until asked for";

    control->setShowToolTips(true);
    // Turning tooltips on adds a tracking area over the whole 300 × 24 bounds for enter, exit and
    // move events while the app is active.
    ASSERT_TRUE(control->trackingArea());
    EXPECT_EQ(control->trackingArea()->rect(), Rect(0, 0, 300, 24));
    EXPECT_EQ(control->trackingArea()->options().rawValue,
        TrackingAreaOptions::mouseEnteredAndExited | TrackingAreaOptions::mouseMoved
            | TrackingAreaOptions::activeInActiveApp);
    control->mouseMoved(*mouse(EventType::mouseMoved, { 250, 12 }));
    EXPECT_EQ(control->toolTip(), "C");
    control->mouseMoved(*mouse(EventType::mouseMoved, { 150, 12 }));
    EXPECT_EQ(control->toolTip(), "B");
    // x 100 lies in the 2-point gap between A and B, so the tooltip stays "B".
    control->mouseMoved(*mouse(EventType::mouseMoved, { 100, 12 }));
    EXPECT_EQ(control->toolTip(), "B") << "off the segments the last title stays";
}

// MARK: - Tab view and segmented tab controller

namespace {

std::vector<bool> shown(const TabView& tabs)
{
    std::vector<bool> list;
    // One entry per view, in tab order: true where the view is not hidden.
    for (auto& view : tabs.views())
        list.push_back(!view->isHidden());
    return list;
}

std::shared_ptr<SegmentedLayerTabController> tabs(std::vector<std::string> titles)
{
    // Uses a 200 × 124 frame so the bar and the tab view both get room (see the layout test). Each
    // title gets a plain view, and the titles keep the given order.
    auto controller = SegmentedLayerTabController::make({ 0, 0, 200, 124 });
    for (const auto& title : titles)
        controller->insert(std::make_shared<View>(), title, std::nullopt, 10);
    return controller;
}

} // namespace

TEST(SegmentedLayerTabController, LaysOutTheBarAboveTheViews)
{
    auto small = std::make_shared<SegmentedLayerTabController>();
    // A default controller is 200 × 24, with the tab view inset 4 from the left.
    EXPECT_EQ(small->frame(), Rect(0, 0, 200, 24));
    EXPECT_EQ(small->tabView()->frame().origin, Point(4, 0));
    EXPECT_EQ(small->controller()->frame().size, Size(0, 0)) << "24 − 24 − 8 leaves no room";
    small->setFrameSize({ 200, 124 });
    // Inset 4 on each side leaves 200 − 8 = 192 wide; the bar takes the top 24 (y 100–124 in
    // unflipped coordinates) and the tab view gets 124 − 24 − 8 = 92.
    EXPECT_EQ(small->controller()->frame(), Rect(4, 100, 192, 24));
    EXPECT_EQ(small->tabView()->frame(), Rect(4, 0, 192, 92));
    // Placed in a superview, the halves become its subviews, the bar on top.
    auto host = std::make_shared<View>(Rect(0, 0, 300, 300));
    host->addSubview(small);
    // The bar is added after the tab view, so it comes last in subviews and is drawn above it.
    ASSERT_EQ(small->subviews().size(), 2u);
    EXPECT_EQ(small->subviews()[0], small->tabView());
    EXPECT_EQ(small->subviews()[1], small->controller());
}

TEST_F(WindowFixture, TabControllerClickShowsTheTabAndTellsTheOwnerOnce)
{
    auto controller = tabs({ "One", "Two", "Three" });
    content->addSubview(controller);
    EXPECT_EQ(controller->numberOfItems(), 3);
    // Before any selection, every tab's view is visible.
    EXPECT_EQ(shown(*controller->tabView()), (std::vector<bool> { true, true, true })) << "nothing selected yet";
    std::vector<int> heard;
    controller->setEventHandler(
        [&](const SegmentedLayerTabController::Event& e) { heard.push_back(e.selectionDidChange); });
    // The bar spans x 4...196 at y 100...124; its second segment is 64 wide from 68.
    controller->controller()->mouseDown(*mouse(EventType::leftMouseDown, { 100, 110 }));
    // A click reports selectionDidChange exactly once; the tab view then shows only the chosen
    // view.
    EXPECT_EQ(heard, (std::vector<int> { 1 }));
    EXPECT_EQ(shown(*controller->tabView()), (std::vector<bool> { false, true, false }));
    EXPECT_EQ(controller->selectedTitle(), "Two");
    // Selecting from code switches the shown view without calling the handler.
    controller->select(2);
    EXPECT_EQ(shown(*controller->tabView()), (std::vector<bool> { false, false, true }));
    EXPECT_EQ(heard.size(), 1u) << "code selects without telling";
}

// Ctrl+Page Down and Ctrl+Page Up step through the tabs, round from either end, and tell the owner
// as a click does; the page keys without Ctrl, or with more, are not the tabs'.
TEST_F(WindowFixture, TabControllerStepsByCtrlPageKeysRoundFromEitherEnd)
{
    // With the command modifier, Page Down steps 0 → 1 → 2 and wraps to 0, and Page Up from 0
    // wraps to 2. Page Up with no modifier, or with command and shift, changes nothing.
    auto controller = tabs({ "One", "Two", "Three" });
    content->addSubview(controller);
    controller->select(0);
    std::vector<int> heard;
    controller->setEventHandler(
        [&](const SegmentedLayerTabController::Event& e) { heard.push_back(e.selectionDidChange); });
    ASSERT_TRUE(window->makeFirstResponder(controller->controller()));
    struct Press {
        std::uint16_t key;
        ModifierFlags flags;
        int selected;
    };
    const Press presses[] = {
        { keyCode::pageDown, ModifierFlags::command, 1 },
        { keyCode::pageDown, ModifierFlags::command, 2 },
        { keyCode::pageDown, ModifierFlags::command, 0 },
        { keyCode::pageUp, ModifierFlags::command, 2 },
        { keyCode::pageUp, {}, 2 },
        { keyCode::pageUp, ModifierFlags::command | ModifierFlags::shift, 2 },
    };
    std::vector<int> expected;
    for (const auto& p : presses) {
        // The offset of p in presses names each step in a failure message.
        SCOPED_TRACE(std::to_string(&p - presses));
        const auto before = controller->selectedIndex();
        press(p.key, p.flags);
        EXPECT_EQ(controller->selectedIndex(), p.selected);
        EXPECT_EQ(shown(*controller->tabView())[std::size_t(p.selected)], true);
        // Only steps that changed the selection are expected to reach the handler.
        if (before != p.selected)
            expected.push_back(p.selected);
    }
    EXPECT_EQ(heard, expected);
}

TEST(SegmentedLayerTabController, SelectsAndRemovesByTitle)
{
    auto controller = tabs({ "A", "B", "B", "C" });
    // With two tabs titled "B", the later one (index 2) is selected in both halves; an unknown
    // title keeps the selection.
    controller->select(std::string("B"));
    EXPECT_EQ(controller->selectedIndex(), 2) << "the later of two tabs with the title";
    EXPECT_EQ(controller->tabView()->selectedIndex(), 2);
    controller->select(std::string("nothing"));
    EXPECT_EQ(controller->selectedIndex(), 2);
    // Removal by title takes every tab with that title from both halves, leaving A and C.
    controller->remove(std::string("B"));
    EXPECT_EQ(controller->numberOfItems(), 2);
    EXPECT_EQ(controller->getTitle(0), "A");
    EXPECT_EQ(controller->getTitle(1), "C");
    EXPECT_EQ(controller->tabView()->views().size(), 2u);
    EXPECT_FALSE(controller->getTitle(2));
    controller->remove(std::vector<std::string> { "A", "C" });
    EXPECT_EQ(controller->numberOfItems(), 0);
}

TEST(SegmentedLayerTabController, RemovalIsCheckedAgainstBothHalves)
{
    auto controller = tabs({ "A", "B", "C" });
    // An index with no tab throws, and the three tabs stay.
    EXPECT_THROW(controller->remove(5), Error);
    EXPECT_EQ(controller->numberOfItems(), 3);

    // Halves that disagree (owners can reach each one): nothing goes when either lacks the tab.
    controller->tabView()->append(std::make_shared<View>());
    EXPECT_THROW(controller->remove(3), Error);
    EXPECT_EQ(controller->tabView()->views().size(), 4u);
    // Adding D and E makes 5 segments against 4 views; index 4 exists only in the bar, so removing
    // it throws and the segment stays.
    controller->controller()->insertSegments({ "D", "E" });
    EXPECT_THROW(controller->remove(4), Error);
    EXPECT_EQ(controller->numberOfItems(), 5) << "the segment was kept";

    controller->select(1);
    // Removing a tab before the selected one moves the selection from 1 to 0 in both halves, and
    // the view shown is still B's.
    controller->remove(0);
    EXPECT_EQ(controller->selectedIndex(), 0);
    EXPECT_EQ(controller->tabView()->selectedIndex(), 0);
    EXPECT_EQ(controller->selectedTitle(), "B");
    EXPECT_FALSE(controller->tabView()->views()[0]->isHidden()) << "the shown view is the selected tab's";
    controller->removeAll();
    EXPECT_EQ(controller->numberOfItems(), 0);
    EXPECT_TRUE(controller->tabView()->views().empty());
}

TEST(SegmentedLayerTabController, AnInsertWithoutAViewIsRefusedAndLogged)
{
    auto controller = tabs({ "A" });
    test::LogCapture log;
    // A null view or a null view controller inserts nothing. Each refusal is logged with the tab's
    // title.
    controller->insert(std::shared_ptr<View>(), "No view", std::nullopt, 0);
    controller->insert(std::shared_ptr<ViewController>(), "No controller", std::nullopt, 1);
    EXPECT_EQ(controller->numberOfItems(), 1);
    EXPECT_EQ(controller->tabView()->views().size(), 1u);
    EXPECT_EQ(controller->getTitle(0), "A");
    EXPECT_TRUE(log.contains("no view for the tab No view"));
    EXPECT_TRUE(log.contains("no view for the tab No controller"));
}

TEST(TabView, SelectsShowsAndRemoves)
{
    auto shared = std::make_shared<TabView>(Rect { 0, 0, 100, 100 });
    auto& tabs = *shared;
    auto a = std::make_shared<View>();
    auto b = std::make_shared<View>();
    tabs.append(a);
    tabs.append(b);
    // Appending makes the tab view the new view's superview.
    EXPECT_EQ(a->superview().get(), &tabs);
    tabs.select(1);
    EXPECT_EQ(shown(tabs), (std::vector<bool> { false, true }));
    // Selecting a view the tab view does not hold hides every view but leaves the selected index
    // at 1.
    tabs.select(std::make_shared<View>());
    EXPECT_EQ(shown(tabs), (std::vector<bool> { false, false }));
    EXPECT_EQ(tabs.selectedIndex(), 1);
    // Inserting at 0 shifts the selected index from 1 to 2, so it still points at b.
    tabs.insert(std::make_shared<View>(), 0);
    EXPECT_EQ(tabs.selectedIndex(), 2) << "the index stays with its view";
    EXPECT_EQ(tabs.view(2), b);
    // Out-of-range indices, past the end or negative, give no view or item rather than failing.
    EXPECT_FALSE(tabs.view(3));
    EXPECT_FALSE(tabs.item(-1));
    EXPECT_FALSE(tabs.contains(3));
    // Removing the selected view clears the selection and detaches the view.
    tabs.remove(2);
    EXPECT_FALSE(tabs.selectedIndex());
    EXPECT_FALSE(b->superview());
    tabs.removeAll();
    EXPECT_TRUE(tabs.views().empty());
    EXPECT_FALSE(tabs.selectedIndex());
}
