/*
 * Checks the pasteboard and drag helpers: the pasteboard type lists; readers that pull FCPXML,
 * strings, URLs or XML out of a pasteboard or a drop; writers that clear, declare and write types;
 * and the responder-chain search. Each PanelDragTest installs SimulatedDraggingBackend through
 * ScopedBackend and drags a writer from a source view into a drop target in a window. The target
 * refuses drags whose source is exactly the drag-out source class. FCPXMLWriter records each type
 * the pasteboard asks it for, so tests can show that reading stops at the first type that gives
 * data.
 */
#include "MUVUtils/Extensions/AppKit/AppKitHelpers.hpp"
#include "MUVUtils/Extensions/AppKit/DraggingInfoExtensions.hpp"
#include "MUVUtils/Extensions/AppKit/PasteboardExtensions.hpp"
#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"

#include "Platform/AppKit/DraggingSession.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Testing/Bytes.hpp"
#include "Platform/Testing/CopyingDragSource.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/Testing/SimulatedDraggingBackend.hpp"
#include "QRVKUtils/Extensions/AppKit/PasteboardExtensions.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace platform;
using namespace MUVUtils;
using platform::test::bytes;

namespace {

// References to the v1-10 type and the general type, shared by the fixture and the reader cases.
const PasteboardType& v10 = PasteboardTypes::finalCutType_v10();
const PasteboardType& general = PasteboardTypes::finalCutGeneralType();

// Offers FCPXML under the drag-out types and notes each type it is asked for; types without a value
// answer nothing.
class FCPXMLWriter : public PasteboardWriting {
public:
    // Types the writer offers, which may include types that have no value.
    std::vector<PasteboardType> offered;
    std::map<PasteboardType, std::string> values;
    // Mutable because the property-list request is const, yet each request must still be recorded.
    mutable std::vector<PasteboardType> asked;

    std::vector<PasteboardType> writableTypesForPasteboard(const Pasteboard&) const override { return offered; }
    std::optional<Value> pasteboardPropertyListForType(const PasteboardType& type) const override
    {
        asked.push_back(type);
        auto found = values.find(type);
        // An offered type without a value answers nothing, so a reader has to go on to the next
        // type.
        if (found == values.end())
            return std::nullopt;
        return Value(bytes(found->second));
    }
};

// The panel's drag-out source: a view that drags one writer and allows copying.
using DragOutSource = test::CopyingDragSource;

// A source of another part of the program.
class OtherSource : public DragOutSource {
public:
    using DragOutSource::DragOutSource;
};

// The panel's drop target: takes Final Cut Pro XML, refuses drags from its own drag-out views while
// they move over it, and reads the drop from the first Final Cut Pro type present.
class FCPXMLDropTarget : public View, public DraggingDestination {
public:
    using View::View;
    std::optional<Data> received;

    // Compares exact dynamic types. OtherSource derives from DragOutSource but has a different
    // typeid, so only a plain DragOutSource counts. A drag with no source is never counted as the
    // panel's own.
    bool isOwnDrag(DraggingInfo& info)
    {
        auto source = info.draggingSource();
        if (!source)
            return false;
        const auto& object = *source;
        return typeid(object) == typeid(DragOutSource);
    }
    DragOperation draggingEntered(DraggingInfo&) override { return DragOperation::copy; }
    DragOperation draggingUpdated(DraggingInfo& info) override
    {
        // Answering delete_ for the panel's own source is what makes that drag end as none, with
        // nothing received, in the refusal test.
        return isOwnDrag(info) ? DragOperation::delete_ : DragOperation::copy;
    }
    bool performDragOperation(DraggingInfo& info) override
    {
        // Reads only at the drop, so a drag that is refused while it moves never asks the writer
        // for data.
        received = toFCPXMLData(*info.draggingPasteboard());
        return true;
    }
};

class PanelDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window is 400 by 300. The target covers y from 0 to 200, and the source views below
        // sit above it, from y 220.
        window = Window::make(Rect(0, 0, 400, 300), { StyleMask::titled });
        auto content = std::make_shared<View>(Rect(0, 0, 400, 300));
        window->setContentView(content);
        target = std::make_shared<FCPXMLDropTarget>(Rect(0, 0, 400, 200));
        // The target takes only the v1-10 and general types.
        target->registerForDraggedTypes({ v10.rawValue, general.rawValue });
        content->addSubview(target);
        writer = std::make_shared<FCPXMLWriter>();
        // The writer offers four types, but only v1-10 and general have values. The v1-9 and
        // plain-text types would answer nothing.
        writer->offered = { v10, PasteboardTypes::finalCutType_v9(), general, PasteboardTypes::plainText() };
        writer->values = { { v10, "<fcpxml version=\"1.10\"/>" }, { general, "<fcpxml/>" } };
    }

    // Drags the writer from `source` into the target in steps and drops it.
    DragOperation dragIntoTarget(const std::shared_ptr<DragOutSource>& source)
    {
        window->contentView()->addSubview(source);
        // The drag starts at (20, 250), inside the source's frame and above the target.
        auto event = Event::mouseEvent(EventType::leftMouseDragged, { 20, 250 }, {}, 0, window->windowNumber());
        std::vector<DraggingItem> items { DraggingItem(writer) };
        auto session = beginDraggingSession(*source, std::move(items), *event, source);
        // The first step stays outside the target. The next two move into it, so the target's
        // enter and update handlers run before the drop.
        session->moveTo(window, { 20, 240 });
        session->moveTo(window, { 100, 150 });
        session->moveTo(window, { 120, 100 });
        return session->drop();
    }

    platform::test::ScopedBackend<SimulatedDraggingBackend> backend { std::make_shared<SimulatedDraggingBackend>() };
    std::shared_ptr<Window> window;
    std::shared_ptr<FCPXMLDropTarget> target;
    std::shared_ptr<FCPXMLWriter> writer;
};

} // namespace

TEST_F(PanelDragTest, DropReadsTheFirstFinalCutTypeAndTheWriterIsAskedOnlyForIt)
{
    auto source = std::make_shared<OtherSource>(Rect(0, 220, 60, 60));
    // The other source is accepted as a copy. The data is the v1-10 value, and the writer is never
    // asked for the general type.
    EXPECT_EQ(dragIntoTarget(source), DragOperation::copy);
    EXPECT_EQ(target->received, bytes("<fcpxml version=\"1.10\"/>"));
    EXPECT_EQ(writer->asked, std::vector<PasteboardType> { v10 });
    // The source hears once that the drag ended, and with the same operation the drop returned.
    EXPECT_EQ(source->endings, std::vector<DragOperation> { DragOperation::copy });
}

TEST_F(PanelDragTest, DragFromThePanelsOwnDragOutViewIsRefused)
{
    auto source = std::make_shared<DragOutSource>(Rect(0, 220, 60, 60));
    // A drag from the plain drag-out class is refused. Nothing is received, and the pasteboard is
    // never read for data.
    EXPECT_EQ(dragIntoTarget(source), DragOperation::none);
    EXPECT_EQ(target->received, std::nullopt);
    EXPECT_TRUE(writer->asked.empty());
    EXPECT_EQ(source->endings, std::vector<DragOperation> { DragOperation::none });
}

TEST(PasteboardTypesTest, ListsHoldTheirIdentifiersInOrder)
{
    auto raw = [](const std::vector<PasteboardType>& types) {
        std::vector<std::string> out;
        for (auto& type : types)
            out.push_back(type.rawValue);
        return out;
    };
    EXPECT_EQ(raw(PasteboardTypes::finalCutTypes()),
        (std::vector<std::string> {
            "com.apple.finalcutpro.xml.v1-10", "com.apple.finalcutpro.xml.v1-10", "com.apple.finalcutpro.xml" }));
    EXPECT_EQ(raw(PasteboardTypes::dragTypes()),
        (std::vector<std::string> {
            "public.utf8-plain-text", "public.file-url", "NSFilenamesPboardType", "com.apple.finder.node" }));
    EXPECT_EQ(raw(PasteboardTypes::urlTypes()),
        (std::vector<std::string> { "public.file-url", "NSFilenamesPboardType", "public.url" }));
    // Checked at compile time, so a changed raw value breaks the build rather than a test run.
    static_assert(modalResponseIgnore.rawValue == 1001);
}

TEST(PasteboardReadersTest, FCPXMLComesFromTheFirstFinalCutTypeThatGivesData)
{
    struct Case {
        const char* name;
        std::vector<PasteboardType> offered;
        std::map<PasteboardType, std::string> values;
        std::optional<std::string> expected;
        std::vector<PasteboardType> asked;
    };
    // The order of reading comes from the reader, not from the offer. For example, with general
    // offered before v1-10 and both holding data, v1-10 wins and is the only type asked for.
    const Case cases[] = {
        { "general type only", { general }, { { general, "g" } }, "g", { general } },
        // Listed without data: asked, then asked no more (its answer is kept), then the general type.
        { "v1-10 without data", { v10, general }, { { general, "g" } }, "g", { v10, general } },
        { "both with data", { general, v10 }, { { general, "g" }, { v10, "v" } }, "v", { v10 } },
        { "no Final Cut Pro type", { PasteboardType::string }, { { PasteboardType::string, "s" } }, std::nullopt, {} },
        { "empty pasteboard", {}, {}, std::nullopt, {} },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pasteboard = Pasteboard::withUniqueName();
        auto writer = std::make_shared<FCPXMLWriter>();
        writer->offered = c.offered;
        writer->values = c.values;
        // The empty-pasteboard case writes nothing, so the pasteboard has no items at all.
        if (!c.offered.empty())
            pasteboard->writeObjects({ writer });
        auto data = toFCPXMLData(*pasteboard);
        EXPECT_EQ(data, c.expected ? std::optional<Data>(bytes(*c.expected)) : std::nullopt);
        EXPECT_EQ(writer->asked, c.asked);
    }
}

TEST(PasteboardReadersTest, StringsURLsAndXMLOfADrop)
{
    // The process id keeps the folder separate between runs that happen at the same time.
    auto folder = std::filesystem::temp_directory_path() / ("muv-drop-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto existing = (folder / "take.wav").string();
    std::ofstream(existing) << "x";
    auto missing = (folder / "missing.wav").string();

    // Builds one pasteboard item per inner list and wraps the pasteboard in a DraggingInfo that
    // allows copying, as a drop would.
    auto drop = [](const std::vector<std::vector<std::pair<PasteboardType, Value>>>& itemContents) {
        auto pasteboard = Pasteboard::withUniqueName();
        std::vector<std::shared_ptr<const PasteboardWriting>> items;
        for (auto& contents : itemContents) {
            auto item = PasteboardItem::make();
            for (auto& [type, value] : contents)
                item->setPropertyListForType(value, type);
            items.push_back(item);
        }
        pasteboard->writeObjects(items);
        return DraggingInfo(pasteboard, {}, DragOperation::copy, 1);
    };
    const auto& text = PasteboardType::string;

    test::LogCapture log;
    // Repeated and empty texts drop out; the item's own file URL wins over the pasteboard's first type.
    auto strings = toStringArray(drop({ { { text, Value("a") } }, { { text, Value("a") } }, { { text, Value("") } },
        { { text, Value("b") }, { PasteboardType::fileURL, Value("file:///tmp/x") } } }));
    // The repeated "a" and the empty text drop out. The last item gives its file URL instead of
    // "b".
    EXPECT_EQ(strings, (std::vector<std::string> { "a", "file:///tmp/x" }));
    // Items with only property lists give no text at all.
    EXPECT_EQ(toStringArray(drop({ { { text, Value(ValueArray { Value("/a") }) } } })), std::nullopt);
    // An empty drop gives no URL.
    EXPECT_EQ(toURL(drop({})), std::nullopt);

    // The JSON text is logged and skipped, and the web URL is kept. The existing path becomes a
    // file URL, while the missing path is dropped, which leaves two URLs.
    auto urls = toURLArray(drop({ { { text, Value("{\"a\": 1}") } }, { { text, Value("https://example.com/a") } },
        { { text, Value(existing) } }, { { text, Value(missing) } } }));
    ASSERT_TRUE(urls);
    ASSERT_EQ(urls->size(), 2u);
    EXPECT_EQ((*urls)[0].absoluteString(), "https://example.com/a");
    EXPECT_EQ((*urls)[1], Url::fileURLWithPath(existing));
    EXPECT_TRUE(log.contains("JSON found in URL array:"));

    auto elements
        = toXMLElementArray(drop({ { { text, Value("<fcpxml><a/></fcpxml>") } }, { { text, Value("<b>") } } }));
    ASSERT_TRUE(elements);
    ASSERT_EQ(elements->size(), 1u);
    EXPECT_EQ(elements->front().name(), "fcpxml");
    std::filesystem::remove_all(folder);
}

TEST(PasteboardWritersTest, WritersClearDeclareAndWriteEveryDeclaredType)
{
    // Counts how many times the pasteboard tells this owner it lost the contents.
    struct Owner : PasteboardOwner {
        int lost = 0;
        void pasteboardChangedOwner(Pasteboard&) override { ++lost; }
    };
    auto pasteboard = Pasteboard::withUniqueName();
    auto owner = std::make_shared<Owner>();
    setPasteboardString(*pasteboard, "<fcpxml/>", owner);
    EXPECT_EQ(pasteboard->stringForType(PasteboardType::string), "<fcpxml/>");
    EXPECT_EQ(toXML(*pasteboard).rootElement()->name(), "fcpxml");
    EXPECT_EQ(owner->lost, 0); // declared after clearing, so the owner holds the contents

    // Writing filenames with no owner takes the contents from the previous owner, so its count
    // rises to 1.
    setPasteboardFilenames(*pasteboard, { "/tmp/a.wav", "/tmp/b.wav" }, nullptr);
    EXPECT_EQ(owner->lost, 1);
    // Every type in urlTypes gets data.
    for (auto& type : PasteboardTypes::urlTypes())
        EXPECT_TRUE(pasteboard->dataForType(type)) << type.rawValue;
    EXPECT_EQ(pasteboard->propertyListForType(QRVKUtils::filenamesPasteboardType()),
        Value(ValueArray { Value("/tmp/a.wav"), Value("/tmp/b.wav") }));
    // The single fileURL string is the first filename's URL.
    EXPECT_EQ(pasteboard->stringForType(PasteboardType::fileURL), "file:///tmp/a.wav");

    setPasteboardURLs(*pasteboard, { Url::fileURLWithPath("/tmp/a.wav"), Url::fileURLWithPath("/tmp/b.wav") }, nullptr);
    auto items = pasteboard->pasteboardItems();
    ASSERT_EQ(items.size(), 2u);
    // URLs are written as one item each, and each item carries only the fileURL type.
    EXPECT_EQ(items[1]->stringForType(PasteboardType::fileURL), "file:///tmp/b.wav");
    for (const auto& item : items)
        EXPECT_EQ(item->types(), std::vector { PasteboardType::fileURL });
    DraggingInfo info(pasteboard, {}, DragOperation::copy, 1);
    // A drop built from this pasteboard yields both file URLs.
    EXPECT_EQ(QRVKUtils::toFileURLs(info).size(), 2u);

    // With the contents cleared, toXML has nothing to parse and throws an Error with this
    // description.
    pasteboard->clearContents();
    try {
        toXML(*pasteboard);
        ADD_FAILURE() << "expected an error";
    } catch (const Error& error) {
        EXPECT_EQ(error.localizedDescription(), "Failed to parse pasteboard for XML");
    }
}

TEST(AppKitHelpersTest, ResponderChainTestVisitsEveryLink)
{
    struct Marked : Responder { };
    auto a = std::make_shared<Responder>();
    auto b = std::make_shared<Responder>();
    auto c = std::make_shared<Marked>();
    // The chain is a, then b, then c.
    a->setNextResponder(b);
    b->setNextResponder(c);
    // The marked responder is the second link after `a`: a test of every other link would miss it.
    EXPECT_TRUE(responderChainContainsClass<Marked>(*a));
    // c is itself Marked, yet the result is false, so the starting responder is not counted; only
    // the links after it are.
    EXPECT_FALSE(responderChainContainsClass<Marked>(*c));
}
