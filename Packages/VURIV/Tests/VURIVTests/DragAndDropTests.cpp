/*
 * Tests dragging between a DragTargetView, a DragOutView and another source, run through a
 * simulated dragging backend that the inherited DragWindowTest fixture provides along with the
 * window, the content view, dragOut and the mouse helper. The fixture places a target and a
 * copying source side by side, logs each target event by kind into `events`, and answers every
 * drop with `takesDrops`. The tests cover event order and the operation the source is told,
 * refusal of drags that come from a DragOutView, the drag-start threshold, one session at a time,
 * the payload each pasteboard type yields, and the reporting of frame, window and mouse-down
 * events.
 */
#include "VURIV/Views/DragTarget/DragOutView.hpp"
#include "VURIV/Views/DragTarget/DragOutViewData.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"

#include "DragWindowTest.hpp"

#include "Platform/AppKit/DraggingSession.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Testing/CopyingDragSource.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/Testing/SimulatedDraggingBackend.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

using namespace platform;
using namespace VURIV;

namespace {

const PasteboardType fcpxml { "com.apple.finalcutpro.xml" };
const PasteboardType fcpxmlV10 { "com.apple.finalcutpro.xml.v1-10" };

// Returns the bytes as a string, or "nil" when there is no data, so absent data compares against
// "nil" in the case tables.
std::string text(const std::optional<Data>& data)
{
    return data ? std::string(data->begin(), data->end()) : std::string("nil");
}

// A drag source in another part of the program: anything that is not a DragOutView.
using OtherSource = test::CopyingDragSource;

class DragAndDropTest : public DragWindowTest {
protected:
    void SetUp() override
    {
        DragWindowTest::SetUp();
        target = std::make_shared<DragTargetView>(Rect(0, 0, 200, 200));
        content->addSubview(target);
        other = std::make_shared<OtherSource>(Rect(220, 0, 40, 40));
        content->addSubview(other);
        // Each event is logged by kind. A completed drop also logs the fcpxml data as the target
        // reads it from the pasteboard, so the payload's rewriting can be checked at the point
        // where it is received.
        target->setEventHandler([this](const DragTargetEvent& event) {
            std::string entry = description(event.kind);
            if (event.kind == DragTargetEvent::Kind::dragComplete)
                entry += " " + text(event.info->draggingPasteboard()->dataForType(fcpxml));
            events.push_back(entry);
            return takesDrops;
        });
    }
    // The item is offered as fcpxml and as plain text. The drag starts at (230, 10), which lies
    // inside the other source's frame, x 220 to 260.
    std::shared_ptr<DraggingSession> dragFromOther(const std::string& payload)
    {
        std::vector<DraggingItem> items;
        items.emplace_back(std::make_shared<DragOutViewData>(payload, std::vector { fcpxml, PasteboardType::string }));
        return beginDraggingSession(*other, std::move(items), *mouse(EventType::leftMouseDragged, { 230, 10 }), other);
    }

    std::shared_ptr<DragTargetView> target;
    std::shared_ptr<OtherSource> other;
    std::vector<std::string> events;
    bool takesDrops = true;
};

TEST_F(DragAndDropTest, DropTargetReportsEventsInOrderAndTellsTheSourceWhetherTheDropWasTaken)
{
    struct Case {
        const char* name;
        bool handler;
        bool takes;
        DragOperation sourceHears;
        std::vector<std::string> events;
    };
    // Three moves give one entry and two updates. The sent "<fcpxml></fcpxml>" arrives compacted
    // and under an added declaration, in the same way as the PayloadPerType cases.
    const std::vector<std::string> all { "dragEntered", "dragUpdated", "dragUpdated",
        "dragComplete <?xml version=\"1.0\"?><fcpxml/>" };
    // The disposing case must come last, because the target is shared across the loop and nothing
    // undoes the dispose.
    const Case cases[] = {
        { "taken", true, true, DragOperation::copy, all },
        { "ignored by its owner", true, false, DragOperation::none, all },
        { "no owner", false, false, DragOperation::none, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        other->endings.clear();
        takesDrops = c.takes;
        // After dispose the handler is gone, so no events are logged and the drop is refused.
        if (!c.handler)
            target->dispose();
        auto session = dragFromOther("<fcpxml></fcpxml>");
        // Entering and moving answer copy whether or not anyone listens.
        EXPECT_EQ(session->moveTo(window, { 50, 50 }), DragOperation::copy);
        EXPECT_EQ(session->moveTo(window, { 60, 50 }), DragOperation::copy);
        EXPECT_EQ(session->moveTo(window, { 70, 50 }), DragOperation::copy);
        EXPECT_EQ(session->drop(), c.sourceHears);
        // The source is told how the session ended exactly once, and with the same operation that
        // drop() returned.
        EXPECT_EQ(other->endings, std::vector { c.sourceHears });
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(DragAndDropTest, DragLeavingTheTargetIsReportedWithItsInformation)
{
    // The mouseDown kind is only a starting value, so the ASSERT below proves that a dragExited
    // really arrived.
    DragTargetEvent exited { DragTargetEvent::Kind::mouseDown, nullptr, nullptr, nullptr, nullptr, {} };
    target->setEventHandler([&](const DragTargetEvent& event) {
        if (event.kind == DragTargetEvent::Kind::dragExited)
            exited = event;
        return true;
    });
    auto session = dragFromOther("<fcpxml/>");
    session->moveTo(window, { 50, 50 });
    // x = 210 lies past the target's width of 200, so this move leaves it.
    session->moveTo(window, { 210, 50 });
    ASSERT_EQ(exited.kind, DragTargetEvent::Kind::dragExited);
    EXPECT_EQ(exited.view, target);
    ASSERT_TRUE(exited.info);
    // The event keeps what it was handed, also after the drag has moved on.
    session->cancel();
    EXPECT_EQ(exited.info->draggingLocation(), Point(210, 50));
    EXPECT_TRUE(exited.info->draggingPasteboard()->types().size() >= 1);
}

TEST_F(DragAndDropTest, DropTargetRefusesDragsFromADragOutView)
{
    dragOut->setString("<fcpxml/>");
    bool handlerRan = false;
    dragOut->setDragOutHandler([&] { handlerRan = true; });
    // A 10-point move is past the two-point threshold, so this press and drag start a session and
    // call the handler.
    dragOut->mouseDown(*mouse(EventType::leftMouseDown, { 310, 110 }));
    dragOut->mouseDragged(*mouse(EventType::leftMouseDragged, { 320, 110 }));
    ASSERT_TRUE(dragOut->draggingSession());
    EXPECT_TRUE(handlerRan);
    auto session = backend->lastSession();

    // Refused from its entry on, and the handler never hears of it: a target that heard the entry would
    // show itself ready for a drop it will not take.
    EXPECT_EQ(session->moveTo(window, { 50, 50 }), DragOperation::none);
    EXPECT_EQ(session->moveTo(window, { 60, 50 }), DragOperation::none);
    EXPECT_EQ(session->drop(), DragOperation::none);
    EXPECT_EQ(events, std::vector<std::string>());
    // The session has ended, so the view may start the next drag.
    EXPECT_FALSE(dragOut->draggingSession());
}

TEST_F(DragAndDropTest, DragOutStartsOnlyBeyondTwoPoints)
{
    struct Case {
        double dx;
        double dy;
        bool starts;
    };
    // Each axis is judged on its own. (2, 2) is about 2.83 points away yet does not start, while
    // (2.5, 0) does, so as these cases show a drag starts once |dx| or |dy| is more than 2.
    const Case cases[] = {
        { 2, 2, false },
        { 2, 0, false },
        { -2, -2, false },
        { 2.5, 0, true },
        { 0, -2.5, true },
        { -3, 1, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        auto view = std::make_shared<DragOutView>(Rect(300, 100, 60, 60));
        content->addSubview(view);
        view->setString("<fcpxml/>");
        view->mouseDown(*mouse(EventType::leftMouseDown, { 320, 120 }));
        view->mouseDragged(*mouse(EventType::leftMouseDragged, { 320 + c.dx, 120 + c.dy }));
        EXPECT_EQ(bool(view->draggingSession()), c.starts);
        if (c.starts) {
            // No image: a 50 × 50 frame centred on the pointer, in the view's coordinates, no contents.
            const auto& item = view->draggingSession()->draggingItems().at(0);
            // The press lands at (20, 20) in the view, because the view's origin is (300, 100).
            // Moving by the offset and back by half of 50 gives, for (2.5, 0), a frame of (−2.5,
            // −5, 50, 50).
            EXPECT_EQ(item.draggingFrame(), Rect(20 + c.dx - 25, 20 + c.dy - 25, 50, 50));
            EXPECT_FALSE(item.imageContents());
            view->draggingSession()->cancel();
        }
        // A fresh view is used for each case, so a press or session cannot carry over into the
        // next one.
        view->removeFromSuperview();
    }
}

TEST_F(DragAndDropTest, DragOutNeedsAPayloadAndOneSessionAtATime)
{
    int began = 0;
    dragOut->setDragOutHandler([&] { ++began; });
    dragOut->mouseDown(*mouse(EventType::leftMouseDown, { 310, 110 }));
    // With no string set, no session starts even far past the threshold, and the handler is not
    // called.
    dragOut->mouseDragged(*mouse(EventType::leftMouseDragged, { 350, 150 }));
    EXPECT_FALSE(dragOut->draggingSession());
    EXPECT_EQ(began, 0);

    dragOut->setString("/nowhere");
    dragOut->setImage(Image::withSize({ 32, 16 }));
    // No new press is made here; the press from before the string was set still serves as the
    // starting point.
    dragOut->mouseDragged(*mouse(EventType::leftMouseDragged, { 320, 110 }));
    auto first = dragOut->draggingSession();
    ASSERT_TRUE(first);
    // With an image set, the frame takes the image's 32 × 16 size instead of the 50 × 50 default.
    EXPECT_EQ(first->draggingItems().at(0).draggingFrame(), Rect(4, 2, 32, 16));
    // Dragging while a session is live keeps that session, so the handler has still run only once.
    dragOut->mouseDragged(*mouse(EventType::leftMouseDragged, { 330, 110 }));
    EXPECT_EQ(dragOut->draggingSession(), first);
    EXPECT_EQ(began, 1);

    // After the end, the old mouse-down point still counts.
    first->cancel();
    // 313 is 3 points from the press at 310, so a second session starts without a new mouse-down.
    dragOut->mouseDragged(*mouse(EventType::leftMouseDragged, { 313, 110 }));
    ASSERT_TRUE(dragOut->draggingSession());
    EXPECT_NE(dragOut->draggingSession(), first);
    EXPECT_EQ(began, 2);
    dragOut->draggingSession()->cancel();
}

// What leaves as the editor's XML reads, in a conforming reader, with the names the panel itself reads
// from the document it was given, whatever encoding that document declared.
TEST(DragOutViewData, AConformingReaderReadsThePayloadWithTheNamesThePanelRead)
{
    // Each document gives the same attribute under a different declared or default encoding. The
    // panel's reading and the payload must agree on which characters those bytes are.
    const std::string documents[] = {
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><fcpxml><event name=\"caf\xE9\"/></fcpxml>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><fcpxml><event name=\"caf\xC3\xA9\"/></fcpxml>",
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?><fcpxml><event name=\"\x80 caf\xE9\"/></fcpxml>",
        "<?xml version=\"1.0\"?><fcpxml><event name=\"caf\xC3\xA9\"/></fcpxml>",
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document);
        // `read` is the name as the program's own XML model parses it, and it is the value the
        // payload has to reproduce.
        auto read = XMLDocumentModel::parse(document).rootElement()->firstChild("event")->attributeValue("name");
        auto payload = DragOutViewData(document, { fcpxml }).data(fcpxml);
        ASSERT_TRUE(payload);
        // libxml2 decodes by the payload's own declaration, as the editor's reader does.
        auto written = xmlReadMemory(reinterpret_cast<const char*>(payload->data()), int(payload->size()), nullptr,
            nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        ASSERT_TRUE(written) << text(payload);
        auto event = xmlFirstElementChild(xmlDocGetRootElement(written));
        auto name = xmlGetProp(event, reinterpret_cast<const xmlChar*>("name"));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name)), read);
        // xmlGetProp hands back an allocated string that the caller frees with xmlFree, and the
        // parsed document is freed with xmlFreeDoc.
        xmlFree(name);
        xmlFreeDoc(written);
    }
}

TEST(DragOutViewData, PayloadPerType)
{
    // TestFolder writes a real file, so the "existing file" cases can find it on disk.
    test::TestFolder folder;
    const auto file = folder.write("Bounce.wav");
    const std::string fileURL = "file://" + file;
    // Builds 257 levels of nested <a>, the input for the "nested deeper than readers allow" case.
    std::string deep;
    for (int i = 0; i < 257; ++i)
        deep = "<a>" + deep + "</a>";
    struct Case {
        const char* name;
        std::string string;
        PasteboardType type;
        std::string data;
        const char* logged;
    };
    const Case cases[] = {
        { "existing file by path", file, PasteboardType::fileURL, fileURL, nullptr },
        { "existing file by URL", fileURL, PasteboardType::fileURL, fileURL, nullptr },
        { "missing file", folder / "gone.wav", PasteboardType::fileURL, "nil", "Not found:" },
        { "not a file URL", "https://example.com" + file, PasteboardType::fileURL, "nil", "Not found:" },
        { "empty element compacted", "<fcpxml version=\"1.10\"><event></event></fcpxml>", fcpxml,
            "<?xml version=\"1.0\"?><fcpxml version=\"1.10\"><event/></fcpxml>", nullptr },
        { "same bytes for v1-10", "<fcpxml version=\"1.10\"><event></event></fcpxml>", fcpxmlV10,
            "<?xml version=\"1.0\"?><fcpxml version=\"1.10\"><event/></fcpxml>", nullptr },
        { "declaration and document type kept",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml><a>x</a></fcpxml>", fcpxml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE fcpxml><fcpxml><a>x</a></fcpxml>", nullptr },
        { "comments and processing instructions kept",
            "<?xml version=\"1.0\"?><!-- before --><?editor mark?><fcpxml><!-- note --><?pi x?><a>x</a></fcpxml>",
            fcpxml,
            "<?xml version=\"1.0\"?><!-- before --><?editor mark?><fcpxml><!-- note --><?pi x?><a>x</a></fcpxml>",
            nullptr },
        { "a document type with definitions",
            "<!DOCTYPE fcpxml [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]><fcpxml>&secret;</fcpxml>", fcpxml,
            "nil", "Unable to parse XML" },
        { "malformed XML", "<fcpxml><event></fcpxml>", fcpxml, "nil", "Unable to parse XML" },
        { "two roots", "<fcpxml/><fcpxml/>", fcpxml, "nil", "Unable to parse XML" },
        { "duplicate attribute", "<fcpxml version=\"1.10\" version=\"1.9\"/>", fcpxml, "nil", "Unable to parse XML" },
        { "undefined entity", "<fcpxml>&lol9;</fcpxml>", fcpxml, "nil", "Unable to parse XML" },
        { "raw < in an attribute", "<fcpxml name=\"a<b\"/>", fcpxml, "nil", "Unable to parse XML" },
        // A reader's line-end handling would turn a raw carriage return into a line feed.
        { "carriage return kept", "<fcpxml><a>x&#13;y\r\nz</a></fcpxml>", fcpxml,
            "<?xml version=\"1.0\"?><fcpxml><a>x&#13;y\nz</a></fcpxml>", nullptr },
        // ...but one in a processing instruction, where no reference is read, is the line end a reader sees.
        { "line ends in a processing instruction", "<fcpxml><?pi a\r\nb\rc?>x&#13;</fcpxml>", fcpxml,
            "<?xml version=\"1.0\"?><fcpxml><?pi a\nb\nc?>x&#13;</fcpxml>", nullptr },
        { "nested deeper than readers allow", deep, fcpxml, "nil", "Unable to parse XML" },
        { "a text node longer than readers allow", "<fcpxml>" + std::string(10'000'001, 'x') + "</fcpxml>", fcpxml,
            "nil", "Unable to parse XML" },
        // Read in the encoding the document declares, and written in UTF-8 under a declaration that says so.
        { "a Latin-1 document", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><fcpxml><a name=\"caf\xE9\"/></fcpxml>",
            fcpxml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><fcpxml><a name=\"caf\xC3\xA9\"/></fcpxml>", nullptr },
        { "labelled UTF-16, written in 8-bit text",
            "<?xml version=\"1.0\" encoding=\"UTF-16\"?><fcpxml><a name=\"caf\xC3\xA9\"/></fcpxml>", fcpxml, "nil",
            "Unable to parse XML" },
        // Named among the types, as the tiles name it, but never made: a reader that asks for it is
        // answered with nothing, which is no fault.
        { "plain text", "<fcpxml/>", PasteboardType::string, "nil", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the errors counted belong only to this case's writer.
        test::LogCapture log;
        DragOutViewData writer(c.string, { c.type });
        EXPECT_EQ(text(writer.data(c.type)), c.data);
        // The failures, and only they, are errors.
        std::vector<std::string> errors;
        for (const auto& entry : log.entries())
            if (entry.type == LogType::error || entry.type == LogType::fault)
                errors.push_back(entry.message);
        if (c.logged) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(c.logged), std::string::npos) << errors[0];
        } else {
            EXPECT_EQ(errors, std::vector<std::string>());
        }
    }

    // The types are offered as given, order and repeats kept; no data is made until asked for.
    DragOutView view(Rect(0, 0, 10, 10));
    // Uses the drag-out view's own type list, so the check covers the types a real drag offers.
    DragOutViewData writer("x", view.dragTypes());
    auto pasteboard = Pasteboard::withUniqueName();
    // The pasteboard passed in does not change the list; it comes back exactly as the writer was
    // given it.
    EXPECT_EQ(writer.writableTypesForPasteboard(*pasteboard),
        (std::vector { fcpxmlV10, fcpxmlV10, fcpxml, PasteboardType::string }));
    // What the carriage return case wrote, read by a conforming reader: the carriage return is there.
    DragOutViewData carriageReturn("<fcpxml>x&#13;y</fcpxml>", { fcpxml });
    auto written = carriageReturn.data(fcpxml);
    ASSERT_TRUE(written);
    // The written "&#13;" reference parses back to a carriage return, so "x\ry" survives the round
    // trip.
    EXPECT_EQ(
        XMLDocumentModel::parse(std::string(written->begin(), written->end())).rootElement()->stringValue(), "x\ry");
}

TEST_F(DragAndDropTest, DropTargetReportsFramesWindowMovesAndMouseDowns)
{
    // The view gets a handler before it has a window, so frame changes made before it is added are
    // reported too.
    auto view = std::make_shared<DragTargetView>(Rect(0, 0, 50, 50));
    std::vector<DragTargetEvent> seen;
    view->setEventHandler([&](const DragTargetEvent& event) {
        seen.push_back(event);
        return true;
    });
    view->setFrame(Rect(0, 0, 50, 50)); // unchanged, still reported
    view->setFrame(Rect(5, 5, 60, 40));
    content->addSubview(view);
    // The mouse-down event carries the original event, which is what the check on seen[4] relies
    // on.
    view->mouseDown(*mouse(EventType::leftMouseDown, { 10, 10 }));
    view->removeFromSuperview();

    std::vector<std::string> kinds;
    for (auto& event : seen)
        kinds.push_back(description(event.kind));
    EXPECT_EQ(kinds,
        (std::vector<std::string> { "frameUpdated", "frameUpdated", "willMoveToWindow", "didMoveToWindow", "mouseDown",
            "willMoveToWindow", "didMoveToWindow" }));
    EXPECT_EQ(seen[1].frame, Rect(5, 5, 60, 40));
    EXPECT_EQ(seen[2].window, window);
    EXPECT_EQ(seen[3].window, window);
    EXPECT_TRUE(seen[4].event);
    EXPECT_FALSE(seen[5].window); // leaving its window
    EXPECT_FALSE(seen[6].window);

    view->setDragTypes({ fcpxml });
    // Setting the same types twice leaves a single registration, not a duplicate.
    view->setDragTypes({ fcpxml });
    EXPECT_EQ(view->registeredDraggedTypes(), std::vector<std::string> { fcpxml.rawValue });
    view->setDragTypes({});
    EXPECT_TRUE(view->registeredDraggedTypes().empty());
    view->dispose();
    // After dispose, no further events are reported, so `seen` stays at the seven from before.
    view->setFrame(Rect(0, 0, 1, 1));
    EXPECT_EQ(seen.size(), 7u);
}

} // namespace
