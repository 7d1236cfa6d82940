#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragOutReplies.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DropZones.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/PlayheadSync.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/TriggerKeys.hpp"

#include "MUVXPC/MUVRemoteResponse.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Testing/Bytes.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace MUVFCPXWorkflowExtensionUI;
using platform::test::bytes;

namespace {

platform::Data envelope(const MUVXPC::MUVRemoteResponse::Properties& properties)
{
    return *MUVXPC::MUVRemoteResponse::create(std::nullopt, properties);
}

} // namespace

TEST(PlayheadSyncRules, TimerIntervalFollowsTheFrameDurationWithASixtyFramesFloor)
{
    struct Case {
        platform::CMTime frame;
        std::optional<double> interval;
    };
    const Case cases[] = {
        { platform::CMTime::make(1001, 30000), 1001.0 / 30000 },
        { platform::CMTime::make(1, 24), 1.0 / 24 },
        { platform::CMTime::make(1, 120), 1.0 / 60 },
        { platform::CMTime::make(100, 6000), 1.0 / 60 },
        { platform::CMTime { 1, 0, platform::CMTime::valid, 0 }, std::nullopt },
        { platform::CMTime::invalid(), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame.description());
        auto interval = syncTimerInterval(c.frame);
        ASSERT_EQ(interval.has_value(), c.interval.has_value());
        if (interval) {
            EXPECT_NEAR(*interval, *c.interval, 1e-12);
        }
    }
    EXPECT_NEAR(*syncTimerInterval(platform::CMTime::make(1001, 30000)), 0.0333667, 5e-8);
    EXPECT_NEAR(*syncTimerInterval(platform::CMTime::make(1, 24)), 0.041667, 5e-7);
}

TEST(TriggerKeyRules, SingleKeysActAndEverythingElseIsTriggerText)
{
    struct Case {
        const char* text;
        TriggerAction action;
    };
    const Case cases[] = {
        { " ", TriggerAction::togglePlay },
        { ",", TriggerAction::stepBack },
        { ".", TriggerAction::stepForward },
        { "/", TriggerAction::replace },
        { "\u00AE", TriggerAction::replace },
        { "i", TriggerAction::inPoint },
        { "o", TriggerAction::outPoint },
        { "\u2248", TriggerAction::clearSelection },
        { "I", TriggerAction::createTrigger },
        { "O", TriggerAction::createTrigger },
        { "io", TriggerAction::createTrigger },
        { "  ", TriggerAction::createTrigger },
        { "", TriggerAction::createTrigger },
        { "kick", TriggerAction::createTrigger },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(triggerAction(c.text), c.action);
    }
}

TEST(TriggerKeyRules, TriggerTextLosesBlanksAndLineBreaksAtBothEnds)
{
    struct Case {
        const char* text;
        const char* trimmed;
    };
    const Case cases[] = {
        { "  kick drum \n", "kick drum" },
        { "\t\r\n", "" },
        { "\u00A0snare\u2003", "snare" },
        { "a", "a" },
        { "", "" },
        { " \xff ", "\xff" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trimmingBlanksAndLineBreaks(c.text), c.trimmed);
    }
}

TEST(DropZoneRules, EachZoneSendsItsImportModeAndSessionDataWinsOverlaps)
{
    EXPECT_EQ(MUVXPC::rawValue(importMode(DropZone::sendAll)), 0);
    EXPECT_EQ(MUVXPC::rawValue(importMode(DropZone::sendOnlySettings)), 1);
    EXPECT_EQ(MUVXPC::rawValue(importMode(DropZone::sendReconform)), 3);

    EXPECT_EQ(chosenDropZone(false, false, false), std::nullopt);
    EXPECT_EQ(chosenDropZone(true, true, true), DropZone::sendOnlySettings);
    EXPECT_EQ(chosenDropZone(true, false, true), DropZone::sendAll);
    EXPECT_EQ(chosenDropZone(false, false, true), DropZone::sendReconform);
}

TEST(DragOutReplyRules, ImportRepliesMustBeUTF8)
{
    platform::test::LogCapture log;
    EXPECT_EQ(fcpxmlText(bytes("<fcpxml/>")), "<fcpxml/>");
    EXPECT_EQ(fcpxmlText(platform::Data {}), "");
    EXPECT_FALSE(log.contains("Failed to parse data"));
    EXPECT_EQ(fcpxmlText(bytes("\xc3\x28")), std::nullopt);
    EXPECT_TRUE(log.contains("Failed to parse data"));
    log.clear();
    EXPECT_EQ(fcpxmlText(std::nullopt), std::nullopt);
    EXPECT_TRUE(log.contains("Failed to parse data"));
}

TEST(DragOutReplyRules, ABounceOffersTheCanonicalFileURLOfAnExistingFileWithItsLoopTimes)
{
    platform::test::TestFolder folder;
    auto path = folder.write("Render Files/bounce 1.wav", "RIFF");
    auto bookmark = QRVKUtils::toBookmarkString(platform::Url::fileURLWithPath(path));
    ASSERT_TRUE(bookmark);

    auto reply = decodeBounceReply(
        envelope({ { "bookmarkData", *bookmark }, { "startTime", "12.5" }, { "endTime", "not a number" } }));
    ASSERT_TRUE(reply);
    auto canonical = std::filesystem::canonical(path).string();
    EXPECT_EQ(reply->fileURL, platform::Url::fileURLWithPath(canonical).absoluteString());
    EXPECT_EQ(reply->fileURL.rfind("file://", 0), 0u);
    EXPECT_EQ(reply->startTime, std::optional<std::optional<double>>(12.5));
    ASSERT_TRUE(reply->endTime);
    EXPECT_FALSE(*reply->endTime);

    auto withoutTimes = decodeBounceReply(envelope({ { "bookmarkData", *bookmark } }));
    ASSERT_TRUE(withoutTimes);
    EXPECT_FALSE(withoutTimes->startTime);
    EXPECT_FALSE(withoutTimes->endTime);
}

TEST(DragOutReplyRules, ABounceWithoutAUsableFileIsRefusedWithTheReasonLogged)
{
    platform::test::TestFolder folder;
    auto file = folder.write("gone.wav", "RIFF");
    auto goneBookmark = *QRVKUtils::toBookmarkString(platform::Url::fileURLWithPath(file));
    std::filesystem::remove(file);
    std::filesystem::create_directories(folder.path() / "folder");
    auto folderBookmark = *QRVKUtils::toBookmarkString(platform::Url::fileURLWithPath(folder / "folder"));

    struct Case {
        const char* name;
        std::optional<platform::Data> reply;
        const char* logged;
    };
    const Case cases[] = {
        { "absent", std::nullopt, "Failed to parse response:" },
        { "not XML", bytes("nope"), "Failed to parse response:" },
        { "error",
            MUVXPC::MUVRemoteResponse::create(
                platform::Error::withDescription("MUVXPC", 1, "Render failed"), std::nullopt),
            "Render failed" },
        { "no properties", envelope({}), "Failed to create url from bookmark" },
        { "bad base64", envelope({ { "bookmarkData", "%%%" } }), "Failed to create url from bookmark" },
        { "file gone", envelope({ { "bookmarkData", goneBookmark } }), "Failed to create url from bookmark" },
        { "a folder", envelope({ { "bookmarkData", folderBookmark } }), "Failed to create url from bookmark" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::test::LogCapture log;
        EXPECT_FALSE(decodeBounceReply(c.reply));
        EXPECT_TRUE(log.contains(c.logged));
    }
}

TEST(DragOutReplyRules, DecimalsTakeTheWholeTextAndMustBeFinite)
{
    EXPECT_EQ(parseDecimal("12.5"), 12.5);
    EXPECT_EQ(parseDecimal("-3"), -3.0);
    EXPECT_EQ(parseDecimal("1e3"), 1000.0);
    EXPECT_EQ(parseDecimal("+4.5"), 4.5);
    for (const char* text : { "", " 12.5", "12.5 ", "12,5", "nan", "inf", "1e999", "abc" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseDecimal(text), std::nullopt);
    }
}
