/*
 * Tests the pasteboard helpers: the filenames type must report its legacy identifier, and
 * toFileURLs must turn the items of a drop into file URLs. Each case builds a fresh, uniquely
 * named pasteboard with one item per entry through dropOf and wraps it in a DraggingInfo. The case
 * then either compares the URLs' absolute strings in item order or expects an Error with code 1
 * and a given description. A LogCapture made for each case lets the test count the log messages
 * that contain "Not a fileURL".
 */
#include "QRVKUtils/Extensions/AppKit/PasteboardExtensions.hpp"

#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// One item per entry, each with its texts by type in the order given.
using ItemContents = std::vector<std::pair<PasteboardType, std::string>>;

// All items go onto the pasteboard in one writeObjects call, so their order there matches the
// vector's, which the "item order" case relies on.
DraggingInfo dropOf(const std::vector<ItemContents>& itemContents)
{
    auto pasteboard = Pasteboard::withUniqueName();
    std::vector<std::shared_ptr<const PasteboardWriting>> items;
    for (auto& contents : itemContents) {
        auto item = PasteboardItem::make();
        for (auto& [type, text] : contents)
            item->setStringForType(text, type);
        items.push_back(item);
    }
    pasteboard->writeObjects(items);
    return DraggingInfo(pasteboard, {}, DragOperation::copy, 1);
}

} // namespace

TEST(PasteboardExtensionsTest, FilenamesTypeIsTheLegacyIdentifier)
{
    EXPECT_EQ(QRVKUtils::filenamesPasteboardType().rawValue, "NSFilenamesPboardType");
}

TEST(PasteboardExtensionsTest, FileURLsOfADrop)
{
    struct Case {
        const char* name;
        std::vector<ItemContents> items;
        std::vector<std::string> urls; // empty: fails
        std::string error;
        // The number of log messages expected to mention "Not a fileURL". The text-only case
        // expects 2, one per item without a file URL.
        int notAFileURLEntries;
    };
    const PasteboardType& fileURL = PasteboardType::fileURL;
    const PasteboardType& text = PasteboardType::string;
    const Case cases[] = {
        { "two files in item order", { { { fileURL, "file:///tmp/a.wav" } }, { { fileURL, "file:///tmp/b.wav" } } },
            { "file:///tmp/a.wav", "file:///tmp/b.wav" }, "", 0 },
        { "text only", { { { text, "one" } }, { { text, "two" } } }, {}, "No files were found", 2 },
        // The pasteboard lists text first; each item still gives its own file URL.
        { "text listed before the file URL", { { { text, "a" }, { fileURL, "file:///tmp/a.wav" } } },
            { "file:///tmp/a.wav" }, "", 0 },
        { "a file URL that is no URL is skipped", { { { fileURL, "not a url" } }, { { fileURL, "file:///tmp/c" } } },
            { "file:///tmp/c" }, "", 0 },
        { "no items", {}, {}, "pasteboardItems is empty", 0 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture is made inside the loop, so the count at the end sees only this case's
        // messages.
        test::LogCapture log;
        auto info = dropOf(c.items);
        // An empty urls list selects the failure path. Both failing cases report code 1 and differ
        // only in their description.
        if (c.urls.empty()) {
            try {
                QRVKUtils::toFileURLs(info);
                ADD_FAILURE() << "expected an error";
            } catch (const Error& error) {
                EXPECT_EQ(error.localizedDescription(), c.error);
                EXPECT_EQ(error.code(), 1);
            }
        } else {
            std::vector<std::string> texts;
            for (auto& url : QRVKUtils::toFileURLs(info))
                texts.push_back(url.absoluteString());
            EXPECT_EQ(texts, c.urls);
        }
        // An entry whose text is no URL is skipped without a "Not a fileURL" message, so that case
        // expects 0.
        int notAFileURL = 0;
        for (auto& message : log.messages())
            notAFileURL += message.find("Not a fileURL") != std::string::npos;
        EXPECT_EQ(notAFileURL, c.notAFileURLEntries);
    }
}
