/*
 * Tests the rules behind the panel that live outside its views: how PlayheadSync treats requests,
 * replies, reports and play states; the sync timer's interval; trigger keys and trimming; drop
 * zones and the refusal text; and decoding of drag-out replies. Most tests run a table of cases
 * through a fresh PlayheadSync or a free function, with SCOPED_TRACE naming the row so that a
 * failure says which case broke. The PlayheadSync tests replay each case's steps in order, because
 * the outcome depends on which request a reply answers and what happened since.
 */
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragOutReplies.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DropZones.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/PlayheadSync.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/TriggerKeys.hpp"

#include "MUVXPC/MUVRemoteModel.hpp"
#include "MUVXPC/MUVRemoteResponse.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/TextOperations.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Testing/Bytes.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

using namespace MUVFCPXWorkflowExtensionUI;
using platform::test::bytes;

namespace {

// A reply carrying no error and only the given properties. create's result is dereferenced, so the
// test relies on creation succeeding.
platform::Data envelope(const MUVXPC::MUVRemoteResponse::Properties& properties)
{
    return *MUVXPC::MUVRemoteResponse::create(std::nullopt, properties);
}

} // namespace

// A playhead request goes out, the user moves the editor's playhead (the editor reports it, and the
// panel sends the move on), and the request's reply comes in: before the move, after the move but
// before its report, between the report and a later request, or after that request. Only a reply to a
// request sent after the report moves the editor's playhead; no order pulls it back to where the main
// application stood before it heard of the move.
TEST(PlayheadSyncRules, RepliesToRequestsSentBeforeTheLatestLocalMoveAreDropped)
{
    using platform::CMTime;
    // Every time is offset by 3600 s at timescale 2400, so each value used lands on a whole tick.
    // For example, 20.04 s becomes 8688096 ticks and compares exactly equal.
    const auto at = [](double seconds) { return CMTime::makeWithSeconds(3600 + seconds, 2400); };
    enum class Step { request, userMoves, report, requestAgain, reply, replyToSecond };
    using Reply = PlayheadSync::Reply;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Reply> replies; // what each reply does, in order
        bool sent; // the report sends the user's move on
        double endsAt; // where the editor's playhead stands at the end
    };
    // In the second row the main application answers 5 s while the editor already stands at 20 s.
    // That gives hostMovedUnreported and leaves the editor at 20. In the last row the first reply
    // is stale, and the second request, sent after the report, moves the editor to 20.04.
    const Case cases[] = {
        { "reply before the move", { Step::request, Step::reply, Step::userMoves, Step::report }, { Reply::move }, true,
            20 },
        { "reply after the move, before its report", { Step::request, Step::userMoves, Step::reply, Step::report },
            { Reply::hostMovedUnreported }, true, 20 },
        { "reply after the report", { Step::request, Step::userMoves, Step::report, Step::reply }, { Reply::stale },
            true, 20 },
        { "a request after the report",
            { Step::request, Step::userMoves, Step::report, Step::requestAgain, Step::reply, Step::replyToSecond },
            { Reply::stale, Reply::move }, true, 20.04 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayheadSync sync;
        // Tells the sync where the editor's playhead starts before anything is asked.
        sync.hostPlayheadRead(at(0));
        auto editor = at(0); // where the editor's playhead stands
        std::vector<PlayheadSync::Request> requests;
        std::vector<Reply> replies;
        bool sent = false;
        // The main application stood at 5 s when it answered, before it heard of the user's move to 20 s.
        const auto reply = [&](const PlayheadSync::Request& request, double time) {
            // Passes the request being answered, the reply's time in seconds, the editor's
            // position now, and the position the reply would set.
            const auto outcome = sync.replyArrived(request, time, editor, at(time));
            replies.push_back(outcome);
            // Only a move changes the editor, and it is confirmed with replyMoved, which is what
            // lets later reports of that position be seen as the panel's own.
            if (outcome == Reply::move) {
                editor = at(time);
                sync.replyMoved(editor, 0);
            }
        };
        for (const auto step : c.steps) {
            switch (step) {
            case Step::request:
            case Step::requestAgain:
                requests.push_back(sync.request());
                break;
            case Step::userMoves:
                editor = at(20);
                break;
            case Step::report:
                // The report is made with the echo skipped, so its return alone says whether the
                // user's move goes on to the main application.
                sent = sync.hostReported(editor, PlayheadSync::Echo::skipped);
                break;
            case Step::reply:
                // Both reply steps answer from the requests list by index: the first answers the
                // first request at 5 s, the second answers the second request at 20.04 s.
                reply(requests.at(0), 5);
                break;
            case Step::replyToSecond:
                reply(requests.at(1), 20.04);
                break;
            }
        }
        EXPECT_EQ(replies, c.replies);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(editor, at(c.endsAt));
    }
}

// The editor reports the moves the panel makes too; those are not sent back, the user's are, and the
// play button's report always is.
TEST(PlayheadSyncRules, TheEditorsReportOfThePanelsOwnMoveIsNotSentBack)
{
    using platform::CMTime;
    const auto at = [](double seconds) { return CMTime::makeWithSeconds(3600 + seconds, 2400); };
    PlayheadSync sync;
    sync.hostPlayheadRead(at(0));
    // Two replies in a row each move the editor, to 1 s and then 2 s, and each move is confirmed.
    ASSERT_EQ(sync.replyArrived(sync.current(), 1, at(0), at(1)), PlayheadSync::Reply::move);
    sync.replyMoved(at(1), 0);
    ASSERT_EQ(sync.replyArrived(sync.current(), 2, at(1), at(2)), PlayheadSync::Reply::move);
    sync.replyMoved(at(2), 0);
    // Both reports read the playhead where the second move put it.
    EXPECT_FALSE(sync.hostReported(at(2), PlayheadSync::Echo::skipped));
    EXPECT_FALSE(sync.hostReported(at(2), PlayheadSync::Echo::skipped));
    // A reply repeating the time already applied, with the editor already there, changes nothing.
    EXPECT_EQ(sync.replyArrived(sync.current(), 2, at(2), at(2)), PlayheadSync::Reply::unchanged);
    // A report made with the echo sent always goes on, even at the panel's own position.
    EXPECT_TRUE(sync.hostReported(at(2), PlayheadSync::Echo::sent));
    // 7 s is not where the panel last moved the editor, so this report is the user's and is sent.
    EXPECT_TRUE(sync.hostReported(at(7), PlayheadSync::Echo::skipped));
    // A move that could not be made is tried again by the next reply of the same time.
    ASSERT_EQ(sync.replyArrived(sync.current(), 9, at(7), std::nullopt), PlayheadSync::Reply::move);
    sync.replyMoved(std::nullopt, 0);
    EXPECT_EQ(sync.lastSetRemoteTime(), std::nullopt);
    EXPECT_EQ(sync.replyArrived(sync.current(), 9, at(7), at(9)), PlayheadSync::Reply::move);
}

// Sync turned off, the user moves the editor's playhead, sync turned on: the main application leads, as
// on a new link, so a reply of the very time applied before sync went off brings the editor back to it.
TEST(PlayheadSyncRules, SyncTurnedOnLetsTheNextReplyBringTheEditorToTheMainApplication)
{
    using platform::CMTime;
    const auto at = [](double seconds) { return CMTime::makeWithSeconds(3600 + seconds, 2400); };
    PlayheadSync sync;
    sync.linkStarted(at(0));
    ASSERT_EQ(sync.replyArrived(sync.current(), 5, at(0), at(5)), PlayheadSync::Reply::move);
    sync.replyMoved(at(5), 0);
    // The user's move to 20 s is reported and sent, since it differs from the 5 s the panel set.
    EXPECT_TRUE(sync.hostReported(at(20), PlayheadSync::Echo::skipped));
    // The main application still answering 5 s does not pull the editor back while the user's move
    // stands.
    EXPECT_EQ(sync.replyArrived(sync.current(), 5, at(20), at(5)), PlayheadSync::Reply::unchanged);
    sync.syncTurnedOn();
    // After syncTurnedOn, the very same reply moves the editor, as it would on a new link.
    EXPECT_EQ(sync.replyArrived(sync.current(), 5, at(20), at(5)), PlayheadSync::Reply::move);
}

// The play button shows the main application's play state as its replies give it, whoever started or
// stopped it; but a reply to a request sent before the panel's own play, stop or transport command
// may tell a state the command changed, and is not shown; the command's own request is.
TEST(PlayheadSyncRules, RepliesTellThePlayStateOnceChangedButNotFromBeforeTheLatestCommand)
{
    enum class Step { request, command, replyPlaying, replyStopped, replyScrubbing, linkStarts };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::optional<bool>> shown; // what each reply shows, in order
    };
    // A repeated state shows nothing, as the first row's second reply does. Scrubbing after
    // stopped also shows nothing. A command makes the next state shown even if it repeats, and a
    // new link does the same.
    const Case cases[] = {
        { "played from the main application", { Step::request, Step::replyPlaying, Step::request, Step::replyPlaying },
            { true, std::nullopt } },
        { "stopped there, then scrubbing",
            { Step::request, Step::replyPlaying, Step::request, Step::replyStopped, Step::request,
                Step::replyScrubbing },
            { true, false, std::nullopt } },
        { "a reply asked before the panel's command",
            { Step::request, Step::command, Step::replyStopped, Step::request, Step::replyPlaying },
            { std::nullopt, true } },
        { "the same state again after a command is shown again",
            { Step::request, Step::replyPlaying, Step::command, Step::request, Step::replyPlaying }, { true, true } },
        { "a new link shows the first reply",
            { Step::request, Step::replyStopped, Step::linkStarts, Step::request, Step::replyStopped },
            { false, false } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayheadSync sync;
        std::optional<PlayheadSync::Request> asked;
        std::vector<std::optional<bool>> shown;
        const auto reply = [&](MUVXPC::MUVRemotePlayState state) {
            // The request is marked answered before its play state is read, as the panel does when
            // a reply arrives. A nullopt return means the button is left as it is.
            sync.answered(*asked);
            shown.push_back(sync.playStateArrived(*asked, MUVXPC::rawValue(state)));
        };
        for (const auto step : c.steps) {
            switch (step) {
            case Step::request:
                asked = sync.request();
                break;
            case Step::command:
                sync.commandSent();
                break;
            case Step::replyPlaying:
                reply(MUVXPC::MUVRemotePlayState::playing);
                break;
            case Step::replyStopped:
                reply(MUVXPC::MUVRemotePlayState::stopped);
                break;
            case Step::replyScrubbing:
                reply(MUVXPC::MUVRemotePlayState::scrubbing);
                break;
            case Step::linkStarts:
                sync.linkStarted(std::nullopt);
                break;
            }
        }
        EXPECT_EQ(shown, c.shown);
    }
}

// Ticks while a playhead request is unanswered send none, so a main application that stops answering
// is not asked again at every tick; one unanswered for ticksBeforeGivingUp ticks is given up. A
// command's request goes whatever is awaited, and becomes the one awaited.
TEST(PlayheadSyncRules, OneRequestIsAwaitedAtATimeAndOneLeftUnansweredIsGivenUp)
{
    enum class Step { tick, command, answerFirst, answerLatest, linkStarts };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<bool> sent; // for each tick and command: whether a request went
    };
    // One tick more than ticksBeforeGivingUp. The first tick sends a request, the middle ones wait
    // for it, and the last sends again because the first has been given up. Were the limit 3, four
    // ticks would expect true, false, false, true.
    std::vector<Step> waiting(PlayheadSync::ticksBeforeGivingUp + 1, Step::tick);
    std::vector<bool> givenUp(waiting.size(), false);
    givenUp.front() = givenUp.back() = true;
    // In the fourth row the tick, the command and the first answer leave the command's request
    // awaited, so the next tick sends nothing. Only after the latest request is answered does a
    // tick ask again.
    const Case cases[] = {
        { "ticks while one is awaited", { Step::tick, Step::tick, Step::tick }, { true, false, false } },
        { "an answer lets the next tick ask", { Step::tick, Step::answerLatest, Step::tick }, { true, true } },
        { "a command asks whatever is awaited", { Step::tick, Step::command, Step::tick }, { true, true, false } },
        { "the answer to an older request leaves the newer awaited",
            { Step::tick, Step::command, Step::answerFirst, Step::tick, Step::answerLatest, Step::tick },
            { true, true, false, true } },
        { "a new link awaits nothing of the old", { Step::tick, Step::linkStarts, Step::tick }, { true, true } },
        { "one unanswered for long is given up", waiting, givenUp },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayheadSync sync;
        std::vector<PlayheadSync::Request> requests;
        std::vector<bool> sent;
        for (const auto step : c.steps) {
            switch (step) {
            case Step::tick: {
                // tick gives a request only when one should go, and nothing while one is still
                // awaited.
                const auto request = sync.tick();
                if (request)
                    requests.push_back(*request);
                sent.push_back(request.has_value());
                break;
            }
            case Step::command:
                // A command always sends, whatever is awaited, and its request becomes the one
                // awaited.
                requests.push_back(sync.request());
                sent.push_back(true);
                break;
            case Step::answerFirst:
                sync.answered(requests.front());
                break;
            case Step::answerLatest:
                sync.answered(requests.back());
                break;
            case Step::linkStarts:
                sync.linkStarted(std::nullopt);
                break;
            }
        }
        EXPECT_EQ(sent, c.sent);
    }
}

TEST(PlayheadSyncRules, TimerIntervalFollowsTheFrameDurationWithASixtyFramesFloor)
{
    struct Case {
        platform::CMTime frame;
        std::optional<double> interval;
    };
    // The interval is the frame duration but never shorter than 1/60 s. 1/120 rises to 1/60, while
    // 100/6000 is already exactly 1/60.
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
    // The same durations checked against fixed decimals. 1001/30000 s is about 0.0333667 s, and
    // 1/24 s is about 0.041667 s.
    EXPECT_NEAR(*syncTimerInterval(platform::CMTime::make(1001, 30000)), 0.0333667, 5e-8);
    EXPECT_NEAR(*syncTimerInterval(platform::CMTime::make(1, 24)), 0.041667, 5e-7);
}

TEST(TriggerKeyRules, SingleKeysActAndEverythingElseIsTriggerText)
{
    struct Case {
        const char* text;
        TriggerAction action;
    };
    // triggerAction does no trimming, so two blanks or an empty text become trigger text rather
    // than togglePlay.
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
    // The no-break space and the em space are Unicode white space and are trimmed. A text made
    // only of tab, carriage return and line feed trims to empty. The invalid byte is kept.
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
    // The raw import modes each drop zone sends; 2 belongs to none of the three.
    EXPECT_EQ(MUVXPC::rawValue(importMode(DropZone::sendAll)), 0);
    EXPECT_EQ(MUVXPC::rawValue(importMode(DropZone::sendOnlySettings)), 1);
    EXPECT_EQ(MUVXPC::rawValue(importMode(DropZone::sendReconform)), 3);

    // With no zone flagged, nothing is chosen. The rows trace which zone each overlap yields: all
    // three flags give sendOnlySettings, the first and third give sendAll.
    EXPECT_EQ(chosenDropZone(false, false, false), std::nullopt);
    EXPECT_EQ(chosenDropZone(true, true, true), DropZone::sendOnlySettings);
    EXPECT_EQ(chosenDropZone(true, false, true), DropZone::sendAll);
    EXPECT_EQ(chosenDropZone(false, false, true), DropZone::sendReconform);
}

TEST(DropZoneRules, ADocumentRefusedIsSaidWithTheReasonAsOneShortLine)
{
    const std::string refused = "MUV refused the dropped XML";
    // Twice the limit, so the cut and its ellipsis are certain.
    const std::string longReason(2 * longestRefusalReason, 'x');
    // A reason whose cut falls inside a two-byte character.
    const std::string accented = std::string(longestRefusalReason - 1, 'a') + "\u00e9\u00e9";
    // Three-byte characters after line breaks: the cut is made in what is left once they are gone.
    std::string ideographs;
    for (int i = 0; i < 100; ++i)
        ideographs += "\u65e5";
    // 53 ideographs of three bytes each, 159 bytes: the whole characters that fit before the cut.
    const std::string fiftyThree = ideographs.substr(0, 53 * 3);
    struct Case {
        const char* name;
        std::string reason;
        std::string said;
    };
    // Inner line breaks and tabs become blanks, and the ends are trimmed, so "\r\n" inside leaves
    // two blanks. Empty, blank-only and non-UTF-8 reasons give the bare refusal line. A cut inside
    // a character, or one leaving trailing blanks, drops those bytes before the ellipsis.
    const Case cases[] = {
        { "a reason", "The shared data is not Final Cut Pro XML",
            refused + ": The shared data is not Final Cut Pro XML" },
        { "line breaks and tabs", "\n Not a\r\nproject\t\n", refused + ": Not a  project" },
        { "no reason", "", refused },
        { "blanks only", " \n\t ", refused },
        { "not UTF-8", "bad \xff byte", refused },
        { "too long", longReason, refused + ": " + std::string(longestRefusalReason, 'x') + "…" },
        { "cut inside a character", accented, refused + ": " + std::string(longestRefusalReason - 1, 'a') + "…" },
        { "the longest, after line breaks", "\n\n\n\n\n" + std::string(longestRefusalReason, 'x'),
            refused + ": " + std::string(longestRefusalReason, 'x') },
        { "line breaks, then a cut inside a character", "\n\n\n\n\n" + ideographs, refused + ": " + fiftyThree + "…" },
        { "line breaks, then a cut at a character's start", "\n\n\n\n\na" + ideographs,
            refused + ": a" + fiftyThree + "…" },
        { "a blank where the cut falls", std::string(longestRefusalReason - 1, 'a') + "   " + longReason,
            refused + ": " + std::string(longestRefusalReason - 1, 'a') + "…" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto said = refusedDropText(c.reason);
        EXPECT_EQ(said, c.said);
        // Whatever the reason held, the text shown is valid UTF-8.
        EXPECT_TRUE(platform::isValidUTF8(said));
    }
}

TEST(DragOutReplyRules, ImportRepliesMustBeUTF8)
{
    platform::test::LogCapture log;
    EXPECT_EQ(fcpxmlText(bytes("<fcpxml/>")), "<fcpxml/>");
    // Empty data is valid empty text and logs nothing.
    EXPECT_EQ(fcpxmlText(platform::Data {}), "");
    EXPECT_FALSE(log.contains("Failed to parse data"));
    EXPECT_EQ(fcpxmlText(bytes("\xc3\x28")), std::nullopt);
    EXPECT_TRUE(log.contains("Failed to parse data"));
    // Cleared so the next check sees only what the absent reply logs.
    log.clear();
    EXPECT_EQ(fcpxmlText(std::nullopt), std::nullopt);
    EXPECT_TRUE(log.contains("Failed to parse data"));
}

TEST(DragOutReplyRules, ABounceOffersTheCanonicalFileURLOfAnExistingFileWithItsLoopTimes)
{
    platform::test::TestFolder folder;
    // The file sits in a subfolder whose name holds a blank.
    auto path = folder.write("Render Files/bounce 1.wav", "RIFF");
    auto bookmark = QRVKUtils::toBookmarkString(platform::Url::fileURLWithPath(path));
    ASSERT_TRUE(bookmark);

    auto reply = decodeBounceReply(
        envelope({ { "bookmarkData", *bookmark }, { "startTime", "12.5" }, { "endTime", "not a number" } }));
    ASSERT_TRUE(reply);
    // Compared with the canonical path, so a test folder reached through a symbolic link still
    // matches.
    auto canonical = std::filesystem::canonical(path).string();
    EXPECT_EQ(reply->fileURL, platform::Url::fileURLWithPath(canonical).absoluteString());
    EXPECT_EQ(reply->fileURL.rfind("file://", 0), 0u);
    // The times are doubly optional. The outer level is present when the key is given, and the
    // inner is empty when its text is not a number, as endTime shows.
    EXPECT_EQ(reply->startTime, std::optional<std::optional<double>>(12.5));
    ASSERT_TRUE(reply->endTime);
    EXPECT_FALSE(*reply->endTime);

    auto withoutTimes = decodeBounceReply(envelope({ { "bookmarkData", *bookmark } }));
    ASSERT_TRUE(withoutTimes);
    // Without the keys, both outer levels are absent.
    EXPECT_FALSE(withoutTimes->startTime);
    EXPECT_FALSE(withoutTimes->endTime);
}

TEST(DragOutReplyRules, ABounceWithoutAUsableFileIsRefusedWithTheReasonLogged)
{
    platform::test::TestFolder folder;
    auto file = folder.write("gone.wav", "RIFF");
    // The bookmark is made while the file exists, and the file is then removed, so only resolving
    // it fails.
    auto goneBookmark = *QRVKUtils::toBookmarkString(platform::Url::fileURLWithPath(file));
    std::filesystem::remove(file);
    std::filesystem::create_directories(folder.path() / "folder");
    auto folderBookmark = *QRVKUtils::toBookmarkString(platform::Url::fileURLWithPath(folder / "folder"));

    struct Case {
        const char* name;
        std::optional<platform::Data> reply;
        const char* logged;
    };
    // The logged message tells which stage failed. A missing or unparseable reply fails at the
    // response parse, an error reply logs its own description, and every reply without a usable
    // existing file fails at the bookmark.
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
    // The whole text must be the number. A blank at either end, a decimal comma, nan, inf and an
    // overflowing exponent are all refused, while a leading plus and an exponent are accepted.
    for (const char* text : { "", " 12.5", "12.5 ", "12,5", "nan", "inf", "1e999", "abc" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseDecimal(text), std::nullopt);
    }
}
