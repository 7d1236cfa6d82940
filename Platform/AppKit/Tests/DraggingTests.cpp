/*
 * Exercises drag and drop against a simulated dragging backend. A window holds a text target on
 * the left, an XML target on the right and a source view at the top. Each target is registered for
 * one pasteboard type. The targets and the source append every callback they get to one shared
 * log, so each test checks the order of callbacks. begin() starts a session from a synthetic drag
 * event in the source view. The tests then move the session in window coordinates, drop or cancel
 * it, and compare the log. The last test checks where and how each item's drag picture is placed.
 */
#include "Platform/AppKit/Detail/DragPictures.hpp"
#include "Platform/AppKit/DraggingSession.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Testing/FlippedTestView.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/Testing/SimulatedDraggingBackend.hpp"
#include "Platform/Testing/Snapshot.hpp"
#include "Platform/Testing/TestPictures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// The XML payload's type. Only xmlTarget registers for it, so a drag that offers only this type
// can land nowhere else.
const PasteboardType fcpxml { "com.apple.finalcutpro.xml" };

// A drop target that writes every callback into a shared log.
class RecordingDestination : public View, public DraggingDestination {
public:
    // The log is held by reference, so the vector the fixture passes in must live as long as the
    // view.
    RecordingDestination(const Rect& frame, std::string name, std::vector<std::string>& log)
        : View(frame)
        , m_name(std::move(name))
        , m_log(log)
    {
    }
    // Returned from draggingEntered. Tests set it to delete_ or none to make the drop fail.
    DragOperation answer = DragOperation::copy;
    bool performs = true;

    // The comma operator records the entry first, then yields answer.
    DragOperation draggingEntered(DraggingInfo&) override { return note("entered"), answer; }
    DragOperation draggingUpdated(DraggingInfo& info) override
    {
        note("updated");
        // The returned operation comes from the base class's default, not from answer.
        return DraggingDestination::draggingUpdated(info);
    }
    void draggingExited(DraggingInfo*) override { note("exited"); }
    bool prepareForDragOperation(DraggingInfo&) override { return note("prepare"), true; }
    bool performDragOperation(DraggingInfo& info) override
    {
        // Records the XML string the drop carries, or "-" when the drag pasteboard has no value of
        // that type.
        note("perform " + info.draggingPasteboard()->stringForType(fcpxml).value_or("-"));
        return performs;
    }
    void concludeDragOperation(DraggingInfo*) override { note("conclude"); }
    void draggingEnded(DraggingInfo&) override { note("ended"); }

private:
    // Prefixes each entry with the view's name, such as "xml perform <fcpxml/>".
    void note(const std::string& what) { m_log.push_back(m_name + " " + what); }
    std::string m_name;
    std::vector<std::string>& m_log;
};

// Logs the start and end of its drags. The end entry carries the final operation's rawValue: 1
// after a copy and 0 after no operation, as the tests expect.
class RecordingSource : public DraggingSource {
public:
    explicit RecordingSource(std::vector<std::string>& log)
        : m_log(log)
    {
    }
    // A destination answer outside this mask, such as delete_, ends in no operation (see
    // RefusedOrCancelledDragsAreNotPerformed).
    DragOperation mask = DragOperation::copy;
    DragOperation draggingSessionSourceOperationMaskForDraggingContext(DraggingSession&, DraggingContext) override
    {
        return mask;
    }
    void draggingSessionWillBeginAtPoint(DraggingSession&, Point) override { m_log.push_back("source began"); }
    void draggingSessionEndedAtPoint(DraggingSession&, Point, DragOperation operation) override
    {
        m_log.push_back("source ended " + std::to_string(operation.rawValue));
    }

private:
    std::vector<std::string>& m_log;
};

// Offers exactly one pasteboard type, whose value is the given string.
class TextWriter : public PasteboardWriting {
public:
    TextWriter(PasteboardType type, std::string text)
        : m_type(std::move(type))
        , m_text(std::move(text))
    {
    }
    std::vector<PasteboardType> writableTypesForPasteboard(const Pasteboard&) const override { return { m_type }; }
    std::optional<Value> pasteboardPropertyListForType(const PasteboardType&) const override { return Value(m_text); }

private:
    PasteboardType m_type;
    std::string m_text;
};

class DraggingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // All frames below are in the 300 by 200 content view. The text target spans x 0 to 100,
        // the XML target x 150 to 250, and the source view y 150 to 200.
        window = Window::make(Rect(0, 0, 300, 200), { StyleMask::titled });
        auto content = std::make_shared<View>(Rect(0, 0, 300, 200));
        window->setContentView(content);
        textTarget = std::make_shared<RecordingDestination>(Rect(0, 0, 100, 100), "text", log);
        textTarget->registerForDraggedTypes({ PasteboardType::string.rawValue });
        xmlTarget = std::make_shared<RecordingDestination>(Rect(150, 0, 100, 100), "xml", log);
        xmlTarget->registerForDraggedTypes({ fcpxml.rawValue });
        sourceView = std::make_shared<View>(Rect(0, 150, 50, 50));
        content->addSubview(textTarget);
        content->addSubview(xmlTarget);
        content->addSubview(sourceView);
        source = std::make_shared<RecordingSource>(log);
    }

    // Wraps each writer in a DraggingItem and starts the drag from window point (10, 160), which
    // lies inside sourceView. It also checks that the simulated backend recorded this very
    // session.
    std::shared_ptr<DraggingSession> begin(std::vector<std::shared_ptr<const PasteboardWriting>> writers)
    {
        std::vector<DraggingItem> items;
        for (auto& writer : writers)
            items.emplace_back(writer);
        auto event = Event::mouseEvent(EventType::leftMouseDragged, { 10, 160 }, {}, 0, window->windowNumber());
        auto session = beginDraggingSession(*sourceView, std::move(items), *event, source);
        EXPECT_EQ(backend->lastSession(), session);
        return session;
    }

    // Holds the simulated backend; begin() and the tests reach it through backend->.
    platform::test::ScopedBackend<SimulatedDraggingBackend> backend { std::make_shared<SimulatedDraggingBackend>() };
    std::shared_ptr<Window> window;
    std::shared_ptr<RecordingDestination> textTarget;
    std::shared_ptr<RecordingDestination> xmlTarget;
    std::shared_ptr<View> sourceView;
    std::shared_ptr<RecordingSource> source;
    std::vector<std::string> log;
};

} // namespace

// (50, 50) enters the text target and (60, 50) updates it. (200, 50) lies in the XML target, so
// the text target exits before the XML target enters. Only the XML target sees prepare, perform,
// conclude and ended. The source's final entry is 1, the copy's rawValue.
TEST_F(DraggingTest, DragEntersMovesLeavesAndDropsOnTheTargetUnderIt)
{
    auto session = begin({ std::make_shared<TextWriter>(PasteboardType::string, "a"),
        std::make_shared<TextWriter>(fcpxml, "<fcpxml/>") });
    // The session writes to the pasteboard named Pasteboard::dragName.
    EXPECT_EQ(session->draggingPasteboard()->name(), Pasteboard::dragName);

    EXPECT_EQ(session->moveTo(window, { 50, 50 }), DragOperation::copy);
    session->moveTo(window, { 60, 50 });
    EXPECT_EQ(session->moveTo(window, { 200, 50 }), DragOperation::copy);
    EXPECT_EQ(session->tracker().info().draggingLocation(), Point(200, 50));
    EXPECT_EQ(session->tracker().info().draggingSource(), source);
    EXPECT_EQ(session->drop(), DragOperation::copy);
    EXPECT_TRUE(session->hasEnded());

    EXPECT_EQ(log,
        (std::vector<std::string> { "source began", "text entered", "text updated", "text exited", "xml entered",
            "xml prepare", "xml perform <fcpxml/>", "xml conclude", "xml ended", "source ended 1" }));
}

TEST_F(DraggingTest, OnlyViewsRegisteredForAnOfferedTypeTakeTheDrag)
{
    auto inner = std::make_shared<View>(Rect(10, 10, 20, 20));
    xmlTarget->addSubview(inner);
    // inner spans window x 160 to 180 and y 10 to 30, so (170, 20) hits it.
    auto session = begin({ std::make_shared<TextWriter>(fcpxml, "<fcpxml/>") });

    // The text target takes no XML; a plain subview of the XML target hands the drag to it.
    EXPECT_EQ(session->moveTo(window, { 50, 50 }), DragOperation::none);
    // Over a target that does not take the offered type, nothing is entered and nothing is logged.
    EXPECT_EQ(session->tracker().currentDestination(), nullptr);
    EXPECT_EQ(session->moveTo(window, { 170, 20 }), DragOperation::copy);
    EXPECT_EQ(session->tracker().currentDestination(), xmlTarget);
    // Moving to a null window leaves the XML target, which logs exited. The session has not ended,
    // so the source logs no end.
    session->moveTo(nullptr, {});
    EXPECT_EQ(log, (std::vector<std::string> { "source began", "xml entered", "xml exited" }));
}

TEST_F(DraggingTest, RefusedOrCancelledDragsAreNotPerformed)
{
    struct Case {
        const char* name;
        DragOperation answer;
        bool cancel;
        std::vector<std::string> expected;
    };
    // In every case the XML target exits instead of preparing, and the source ends with rawValue
    // 0.
    const Case cases[] = {
        { "answer outside the source's mask", DragOperation::delete_, false,
            { "source began", "xml entered", "xml exited", "source ended 0" } },
        { "no operation", DragOperation::none, false,
            { "source began", "xml entered", "xml exited", "source ended 0" } },
        { "cancelled", DragOperation::copy, true, { "source began", "xml entered", "xml exited", "source ended 0" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a fresh session against a cleared log.
        log.clear();
        xmlTarget->answer = c.answer;
        auto session = begin({ std::make_shared<TextWriter>(fcpxml, "<fcpxml/>") });
        session->moveTo(window, { 200, 50 });
        if (c.cancel)
            session->cancel();
        else
            EXPECT_EQ(session->drop(), DragOperation::none);
        // An ended session ignores whatever comes after.
        EXPECT_EQ(session->drop(), DragOperation::none);
        EXPECT_EQ(log, c.expected);
    }
}

// The DropTracker is built directly, with no dragging session. The DraggingInfo gets an empty weak
// source and the mask copy | move. The target's copy answer fits that mask, so the drop is
// performed, and no source entries appear in the log.
TEST_F(DraggingTest, ForeignDragHasNoSourceAndUsesItsOwnMask)
{
    auto pasteboard = Pasteboard::withUniqueName();
    pasteboard->setStringForType("<fcpxml/>", fcpxml);
    DropTracker tracker(std::make_shared<DraggingInfo>(
        pasteboard, std::weak_ptr<DraggingSource>(), DragOperation::copy | DragOperation::move, 7));
    EXPECT_EQ(tracker.moveTo(window, { 200, 50 }), DragOperation::copy);
    EXPECT_EQ(tracker.info().draggingSource(), nullptr);
    EXPECT_EQ(tracker.info().draggingDestinationWindow(), window);
    EXPECT_EQ(tracker.drop(), DragOperation::copy);
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "xml entered", "xml prepare", "xml perform <fcpxml/>", "xml conclude", "xml ended" }));
}

// What the toolkit's drag shows under the pointer: the item's image over its frame, as far from the
// pointer as the frame was from where the drag began, upright, at the window's pixels; in a flipped
// source view too. An item without an image shows nothing.
TEST_F(DraggingTest, EachItemsImageFollowsThePointerWhereItsFrameLayFromIt)
{
    // A 40 by 20 picture, red over blue. At scale 2 it becomes an 80 by 40 bitmap.
    auto picture = test::redOverBlue({ 40, 20 });
    struct Case {
        const char* name;
        bool flipped;
        Rect frame;
        // The drag's start, in the source view.
        Point pointer;
        // From the pointer, y down.
        Rect expected;
    };
    // In the first case the frame's top lies at y 15, 10 above the pointer, and its left edge lies
    // 20 left of the pointer, giving (-20, -10). In the flipped case the frame's top is y 0, 5
    // above the pointer at y 5, giving -5.
    const Case cases[] = {
        { "centred on the pointer", false, { -10, -5, 40, 20 }, { 10, 5 }, { -20, -10, 40, 20 } },
        // The view's y runs up: the frame's top is 15 above a pointer 5 over its bottom.
        { "the pointer near the bottom", false, { 0, 0, 40, 20 }, { 10, 5 }, { -10, -15, 40, 20 } },
        { "the pointer near the top of a flipped view", true, { 0, 0, 40, 20 }, { 10, 5 }, { -10, -5, 40, 20 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Given the same frame as sourceView. It is added last, so it sits above sourceView.
        std::shared_ptr<View> from = c.flipped ? std::make_shared<test::FlippedTestView>(Rect(0, 150, 50, 50))
                                               : std::make_shared<View>(Rect(0, 150, 50, 50));
        window->contentView()->addSubview(from);
        DraggingItem shown(std::make_shared<TextWriter>(fcpxml, "<fcpxml/>"));
        shown.setDraggingFrame(c.frame, picture);
        DraggingItem bare(std::make_shared<TextWriter>(PasteboardType::string, "a"));
        // The pointer is given in the view's own coordinates and converted to window coordinates
        // for the event.
        auto event = Event::mouseEvent(
            EventType::leftMouseDragged, from->convertPointToView(c.pointer, nullptr), {}, 0, window->windowNumber());
        auto session = beginDraggingSession(*from, { shown, bare }, *event, source);

        // Scale 2. The bare item has no image, so it yields no picture.
        const auto pictures = detail::dragPictures(session->draggingItems(), *from, session->originInWindow(), 2);
        ASSERT_EQ(pictures.size(), 1u);
        const auto& shownPicture = pictures.front();
        EXPECT_EQ(Rect(shownPicture.x, shownPicture.y, shownPicture.width, shownPicture.height), c.expected);
        ASSERT_EQ(shownPicture.bitmap.width(), 80);
        ASSERT_EQ(shownPicture.bitmap.height(), 40);
        // One sample near the top row and one near the bottom row of the 80 by 40 bitmap, showing
        // that the picture is not upside down.
        EXPECT_EQ(test::rgbAt(shownPicture.bitmap, 40, 2), 0xff0000u) << "the top is not red";
        EXPECT_EQ(test::rgbAt(shownPicture.bitmap, 40, 37), 0x0000ffu) << "the bottom is not blue";
        // Ends the session and removes the view so the next case starts from the fixture's tree.
        session->cancel();
        from->removeFromSuperview();
    }
}
