/*
 * Tests for NavigationView, a vertical list of NavigationViewButton rows inside a scroll view, and
 * for the row and separator controls themselves. Helpers in the anonymous namespace build rows, a
 * laid-out view 200 wide and mouse events. Each test then drives the view or a row directly and
 * checks frames, tags, selection state, cursor, tracking areas and drag reporting. Row frames
 * follow one rule throughout: row i sits at x 5 and y 32 times i, 185 wide and 30 high, so the
 * content grows by 32 points per row.
 */
#include "VURIV/Views/Navigation/NavigationView.hpp"
#include "VURIV/Views/Navigation/NavigationViewButton.hpp"
#include "VURIV/Views/Navigation/NavigationViewSeparator.hpp"

#include "MUVUtils/Skin/ButtonImageState.hpp"
#include "Platform/AppKit/Cursor.hpp"
#include "Platform/AppKit/Dragging.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/TrackingArea.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/TextLayer.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;
using namespace VURIV;

namespace {

std::shared_ptr<NavigationViewButton> row(const std::string& title)
{
    // A row built from a title alone has the frame 0, 0, 100, 30 until a navigation view places
    // it.
    return std::make_shared<NavigationViewButton>(title);
}

// A view 200 wide with the given rows, laid out.
std::shared_ptr<NavigationView> navigation(const std::vector<std::string>& titles)
{
    auto view = NavigationView::make(Rect(0, 0, 200, 300));
    for (const auto& title : titles)
        view->addButton(row(title));
    // Without this call the rows keep their default frames, and the tests compare laid-out frames
    // right after building.
    view->relayout();
    return view;
}

std::shared_ptr<Event> mouse(EventType type, Point location, int windowNumber = 0)
{
    // The event has no modifier flags and uses the current uptime as its timestamp; the window
    // number stays 0 unless a test needs the event to belong to a real window.
    return Event::mouseEvent(type, location, {}, Event::uptime(), windowNumber);
}

std::vector<std::string> titles(const NavigationView& view)
{
    std::vector<std::string> result;
    // Separators are listed too, with an empty title, so the result matches the row order one for
    // one.
    for (const auto& button : view.buttons())
        result.push_back(button->title());
    return result;
}

} // namespace

TEST(NavigationView, RowsStackFromTheTopInsideTheMargins)
{
    auto view = navigation({ "One", "Two", "Three" });
    // The scroll view fills the whole 200 by 300 frame; the document inside is 190 wide and 3
    // times 32 = 96 high, which includes the 2-point gap after the last row.
    EXPECT_EQ(view->scrollView()->frame(), (Rect { 0, 0, 200, 300 }));
    EXPECT_EQ(view->flippedDocumentView()->frame().size, (Size { 190, 96 }));
    EXPECT_EQ(view->containerHeight(), 96);
    // One line of scrolling equals one row height.
    EXPECT_EQ(view->scrollView()->verticalLineScroll(), 30);
    for (int i = 0; i < 3; ++i) {
        const auto& button = view->buttons()[std::size_t(i)];
        // For i = 2 the row has y = 32 * 2 = 64, so it spans 64 to 94, and the 2-point gap after
        // it ends the 96-point content.
        EXPECT_EQ(button->frame(), (Rect { 5, 32.0 * i, 185, 30 })) << i;
        EXPECT_EQ(button->tag(), i);
        // The tag equals the row index, and every row carries the handleMouseDown: action.
        EXPECT_EQ(button->action(), "handleMouseDown:");
    }

    // Unchanged: the rows stay; a row at index 0 changes the height, so all are placed again.
    view->buttons()[1]->setFrameOrigin({ 7, 40 });
    // The count and height are unchanged, so relayout leaves the row that was moved by hand at 7,
    // 40 instead of placing it again.
    view->relayout();
    EXPECT_EQ(view->buttons()[1]->frame().origin, (Point { 7, 40 }));
    // Inserting at 0 shifts every later index; the next relayout moves "Two" to y 64 and renumbers
    // the tags, so "Three" gets 3.
    view->addButton(row("Zero"), 0);
    view->relayout();
    EXPECT_EQ(titles(*view), (std::vector<std::string> { "Zero", "One", "Two", "Three" }));
    EXPECT_EQ(view->buttons()[2]->frame().origin, (Point { 5, 64 }));
    EXPECT_EQ(view->buttons()[3]->tag(), 3);
}

TEST(NavigationView, OutOfRangeIndexesAppendAndAZeroFrameIsLogged)
{
    auto view = navigation({ "A", "B" });
    // -1 is below the range and 3 equals the count at that moment (A, B, minus), so both rows go
    // to the end, as does the call with no index.
    view->addButton(row("minus"), -1);
    view->addButton(row("count"), 3);
    view->addButton(row("none"));
    // Unlike the out-of-range rows, the separator lands at the given index 1 and reads as an empty
    // title.
    view->addSeparator(1);
    EXPECT_EQ(titles(*view), (std::vector<std::string> { "A", "", "B", "minus", "count", "none" }));

    auto empty = NavigationView::make(Rect());
    empty->scrollView()->setFrame({ 1, 2, 3, 4 });
    test::LogCapture log;
    // The view's own frame is zero even though its scroll view was given 1, 2, 3, 4, so relayout
    // logs the message and leaves the scroll view untouched.
    empty->relayout();
    EXPECT_TRUE(log.contains("frame is zero"));
    EXPECT_EQ(empty->scrollView()->frame(), (Rect { 1, 2, 3, 4 }));
}

TEST(NavigationView, ClicksSelectOneRowAndSeparatorsNone)
{
    auto view = navigation({ "Files", "Tags", "Files" });
    view->addSeparator();
    view->relayout();
    std::vector<std::shared_ptr<NavigationViewButton>> reported;
    // The handler records every row the view reports, so its size counts the reported selections.
    view->setEventHandler([&](const std::shared_ptr<NavigationViewButton>& button) { reported.push_back(button); });

    const auto& rows = view->buttons();
    // The click turns row 1 on, leaves the others off and reports row 1 once.
    rows[1]->mouseDown(*mouse(EventType::leftMouseDown, { 10, 10 }));
    EXPECT_EQ(reported, (std::vector { rows[1] }));
    EXPECT_EQ(rows[1]->state(), ControlStateValue::on);
    EXPECT_EQ(rows[0]->state(), ControlStateValue::off);

    // Row 3 is the separator: neither its click nor a direct handleMouseDown reports it, and row 1
    // stays selected.
    rows[3]->mouseDown(*mouse(EventType::leftMouseDown, { 10, 10 }));
    view->handleMouseDown(rows[3]);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(rows[1]->state(), ControlStateValue::on);

    // Two rows share a title: the last stays on. Code selections tell nobody.
    view->select("Files");
    EXPECT_EQ(rows[0]->state(), ControlStateValue::off);
    EXPECT_EQ(rows[2]->state(), ControlStateValue::on);
    EXPECT_EQ(rows[1]->state(), ControlStateValue::off);
    // Indexes 7 and -1 lie outside 0 to 3 and leave row 2 on.
    view->select(7);
    view->select(-1);
    EXPECT_EQ(rows[2]->state(), ControlStateValue::on);
    // An index selects the same way a title does, and the handler still hears nothing.
    view->select(0);
    EXPECT_EQ(rows[0]->state(), ControlStateValue::on);
    EXPECT_EQ(reported.size(), 1u);
}

TEST(NavigationViewButton, TextShowsOnlyWhereItFitsAfterTheImage)
{
    auto button = row("Library");
    // This is the default row frame, 100 wide and 30 high, and the tooltip repeats the title.
    EXPECT_EQ(button->frame(), (Rect { 0, 0, 100, 30 }));
    EXPECT_EQ(button->toolTip(), "Library");
    // The text starts at x 42, after the place kept for the image, and is 68 wide at the default
    // width.
    EXPECT_EQ(button->textLayer()->frame().origin.x, 42);
    EXPECT_FALSE(button->textLayer()->isHidden());
    EXPECT_EQ(button->textLayer()->frame().width(), 68);
    // At width 62 the text no longer fits after x 42, so its layer is hidden.
    button->setFrameSize({ 62, 30 });
    EXPECT_TRUE(button->textLayer()->isHidden());
    // The 6 by 6 status dot sits at x 4 and y 12, which centres it in the 30-point height: 12 + 3
    // = 15.
    EXPECT_EQ(button->statusLayer()->frame(), (Rect { 4, 12, 6, 6 }));
}

TEST(NavigationViewButton, ImagesShowOnlyWhenGivenAtConstruction)
{
    auto image = Image::withSize({ 16, 16 });
    auto alternate = Image::withSize({ 16, 16 });
    MUVUtils::ButtonImageState state(image, alternate, std::nullopt);

    auto withImage = std::make_shared<NavigationViewButton>("Tags", state);
    // Passing an image state to the constructor attaches the image layer to the row's own layer.
    EXPECT_EQ(withImage->imageLayer()->superlayer(), withImage->layer());
    // y 7 centres the 16-point image in the 30-point row: 7 + 8 = 15.
    EXPECT_EQ(withImage->imageLayer()->frame(), (Rect { 13, 7, 16, 16 }));
    EXPECT_EQ(std::get<std::shared_ptr<Image>>(withImage->imageLayer()->contents()), image);
    // Turning the state on shows the alternate image and sets a background colour; turning it off
    // shows the first image again and clears the colour.
    withImage->setState(ControlStateValue::on);
    EXPECT_EQ(std::get<std::shared_ptr<Image>>(withImage->imageLayer()->contents()), alternate);
    EXPECT_TRUE(withImage->layer()->backgroundColor());
    withImage->setState(ControlStateValue::off);
    EXPECT_FALSE(withImage->layer()->backgroundColor());

    auto later = std::make_shared<NavigationViewButton>(Rect(0, 0, 100, 30));
    // setImage on a row built from a frame leaves the image layer detached, so no image is drawn.
    later->setImage(state);
    EXPECT_FALSE(later->imageLayer()->superlayer());
}

TEST(NavigationViewButton, DisabledRowsIgnoreClicksAndThePointer)
{
    auto window = Window::make(Rect(0, 0, 200, 100), { StyleMask::titled });
    auto button = row("Off");
    window->contentView()->addSubview(button);
    // Added to a window, the row has exactly one tracking area; its raw option value is compared
    // as it stands.
    auto trackingAreas = button->trackingAreas();
    ASSERT_EQ(trackingAreas.size(), 1u);
    EXPECT_EQ(trackingAreas.front()->options().rawValue, 36u);

    Cursor::arrow()->set();
    // The arrow is set before each update so that any change shows; an enabled row switches the
    // cursor to the pointing hand.
    button->cursorUpdate(*mouse(EventType::mouseMoved, { 50, 15 }, window->windowNumber()));
    EXPECT_EQ(Cursor::current(), Cursor::pointingHand());

    Cursor::arrow()->set();
    // Disabling the row halves its alpha, keeps the arrow cursor on update and makes a click leave
    // the row off.
    button->setEnabled(false);
    EXPECT_EQ(button->alphaValue(), 0.5);
    button->cursorUpdate(*mouse(EventType::mouseMoved, { 50, 15 }, window->windowNumber()));
    EXPECT_EQ(Cursor::current(), Cursor::arrow());
    button->mouseDown(*mouse(EventType::leftMouseDown, { 50, 15 }, window->windowNumber()));
    EXPECT_EQ(button->state(), ControlStateValue::off);

    // Removing the row from the window drops its tracking area.
    button->removeFromSuperview();
    EXPECT_TRUE(button->trackingAreas().empty());
    window->close();
}

TEST(NavigationViewSeparator, IsNeverOnNorEnabled)
{
    // A separator overrides both setters: after setEnabled(true) and setState(on) it is still
    // disabled and off, and its image inset is 0.
    auto separator = std::make_shared<NavigationViewSeparator>();
    separator->setEnabled(true);
    separator->setState(ControlStateValue::on);
    EXPECT_FALSE(separator->isEnabled());
    EXPECT_EQ(separator->state(), ControlStateValue::off);
    EXPECT_EQ(separator->imageInset(), 0);
}

// A drag ends on a row only inside it, on every side.
TEST(NavigationViewButton, DragEndedIsReportedOnlyInsideTheRow)
{
    auto window = Window::make(Rect(0, 0, 300, 200), { StyleMask::titled });
    auto button = row("Drop");
    // With origin 50, 40 and the default size of 100 by 30, the row spans x 50 to 150 and y 40 to
    // 70 in window points.
    button->setFrameOrigin({ 50, 40 });
    window->contentView()->addSubview(button);
    std::vector<DragEvent::Kind> events;
    button->setDragEventHandler([&](const DragEvent& event) { events.push_back(event.kind); });

    struct Case {
        Point windowPoint;
        bool reported;
    };
    // The first three points lie inside the row or on its edges, corners included; the next four
    // sit one point past each edge, and the last lies far away.
    const Case cases[] = {
        { { 100, 55 }, true },
        { { 50, 40 }, true },
        { { 150, 70 }, true },
        { { 49, 55 }, false },
        { { 100, 39 }, false },
        { { 151, 55 }, false },
        { { 100, 71 }, false },
        { { 10, 10 }, false },
    };
    DraggingInfo info(Pasteboard::withUniqueName(), {}, DragOperation::copy, 1);
    for (const auto& c : cases) {
        events.clear();
        // Only the location changes between cases, and each case gets its own log capture so that
        // earlier messages cannot match.
        info.setDraggingLocation(window, c.windowPoint);
        test::LogCapture log;
        button->draggingEnded(info);
        // A point inside gives one event and no log line; a point outside gives no event and the
        // "outside of frame" message.
        EXPECT_EQ(events.size(), c.reported ? 1u : 0u) << c.windowPoint;
        EXPECT_EQ(log.contains("dragging ended outside of frame"), !c.reported) << c.windowPoint;
    }

    events.clear();
    // Entering and updating both answer copy, the operation the info was built with, but only
    // entering and exiting produce events; a null info is accepted on exit.
    EXPECT_EQ(button->draggingEntered(info), DragOperation::copy);
    EXPECT_EQ(button->draggingUpdated(info), DragOperation::copy);
    button->draggingExited(nullptr);
    EXPECT_EQ(events, (std::vector { DragEvent::Kind::entered, DragEvent::Kind::exited }));
    window->close();
}
