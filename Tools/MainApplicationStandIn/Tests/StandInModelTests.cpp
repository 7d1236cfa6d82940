/*
 * Drives StandInModel through its remote-call methods with a hand-set clock and checks the
 * answers, the timeline state, the call record and the log. Each test builds a ModelFixture, which
 * fixes a 120-second timeline with four regions, uses the fixtures folder unless one is given, and
 * feeds the model a clock that reads a shared double the test advances itself. Completion handlers
 * go through Reply, so a test can check both the value and that the handler ran exactly once.
 * Audio files are read back with readWave, and envelopes with MUVRemoteResponse::parse, which
 * throws for an error envelope.
 */
#include "WaveReader.hpp"

#include "MainApplicationStandIn/StandInModel.hpp"

#include "MUVXPC/MUVRemoteResponse.hpp"

#include "Platform/Foundation/Base64.hpp"
#include "Platform/Foundation/Bookmark.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"
#include "Platform/Testing/Bytes.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

using namespace MainApplicationStandIn;
using namespace standintest;
using MUVXPC::MUVRemoteExportSettings;
using MUVXPC::MUVRemoteResponse::Properties;
using platform::Data;
using platform::test::bytes;

namespace {

// Non-finite inputs that every time-taking call must refuse without changing the timeline.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ModelFixture {
    // Held for the fixture's whole life so the model's log output is captured rather than shown;
    // tests that inspect the log open their own capture after it.
    platform::test::LogCapture quiet;
    // The model's only clock; tests move time with *model.now += seconds, so elapsed playing time
    // is exact rather than measured.
    std::shared_ptr<double> now = std::make_shared<double>(0);
    std::unique_ptr<StandInModel> model;

    // Duration and region count are overwritten on every configuration, so the numbers the tests
    // rely on (an end at 120, four regions) hold whatever the caller passes; a fixtures folder
    // that is already set is kept, which MissingFixturesAnswerNothing needs.
    explicit ModelFixture(StandInConfiguration configuration = {})
    {
        configuration.duration = 120;
        configuration.regionCount = 4;
        if (configuration.fixturesFolder.empty())
            configuration.fixturesFolder = MUV_STANDIN_FIXTURES;
        // The lambda copies the shared_ptr, so the clock stays valid as long as the model holds
        // it, even past the fixture.
        configuration.clock = [now = now] { return *now; };
        model = std::make_unique<StandInModel>(std::move(configuration));
    }
    // Lets tests write model->call(...) while model.now and model.model stay reachable as members.
    StandInModel* operator->() { return model.get(); }
};

// Keeps the last value a completion handler received and how many times it ran; value stays empty
// if the handler never ran, so tests assert on calls or value before dereferencing.
template <typename T> struct Reply {
    std::optional<T> value;
    int calls = 0;
    auto callback()
    {
        // Captures this, so the Reply must outlive every call of the handler; here each handler is
        // answered before the model call returns.
        return [this](T v) { value = std::move(v), ++calls; };
    }
};

// XMLDocumentModel::parse takes text, so the reply's bytes are copied into a string unchanged.
std::string text(const Data& data)
{
    return std::string(data.begin(), data.end());
}
// Builds export settings with only the three fields the model checks; the rest keep the defaults
// seen in the recorded description below.
std::shared_ptr<MUVRemoteExportSettings> settings(double sampleRate, std::int64_t channels, std::int64_t bitDepth)
{
    auto settings = std::make_shared<MUVRemoteExportSettings>();
    settings->setSampleRate(sampleRate);
    settings->setChannels(channels);
    settings->setBitDepth(bitDepth);
    return settings;
}

// The error message of an envelope, or nothing when it carries properties.
std::optional<std::string> envelopeError(const Data& envelope)
{
    // parse throws platform::Error for an error envelope; the thrown description is the answer,
    // and a normal parse means no error.
    try {
        MUVXPC::MUVRemoteResponse::parse(envelope);
        return std::nullopt;
    } catch (const platform::Error& error) {
        return error.localizedDescription();
    }
}

} // namespace

// Traces transport against the fixed clock: duration 120, one frame of 1001/30000 s, and a
// playhead that moves only while playing.
TEST(StandInModel, AnswersTimeAndTransportFromItsTimeline)
{
    ModelFixture model;
    Reply<double> duration;
    Reply<platform::CMTime> fps;
    model->muvRemoteTimelineDurationWithCompletionHandler(duration.callback());
    model->muvRemoteTimelineFPSWithCompletionHandler(fps.callback());
    EXPECT_EQ(duration.value, 120);
    EXPECT_EQ(fps.value, platform::CMTime::make(1001, 30000));
    EXPECT_EQ(fps.value->flags, platform::CMTime::valid);

    // Returns time and play state together; dereferencing answer relies on the handler running
    // before the call returns.
    auto playhead = [&] {
        std::optional<std::pair<double, std::int64_t>> answer;
        model->muvRemotePlayheadTimeWithCompletionHandler([&](double t, std::int64_t s) { answer = { t, s }; });
        return *answer;
    };
    auto playState = [&] {
        Reply<std::int64_t> state;
        model->muvRemoteGetPlayStateWithCompletionHandler(state.callback());
        return *state.value;
    };
    // The move to 30 is overridden by PlayAt: playing starts at 10, and 1.5 s on the clock puts
    // the playhead at 11.5 with state 1.
    model->muvRemoteMovePlayheadTo(30);
    model->muvRemotePlayAt(10);
    *model.now += 1.5;
    EXPECT_EQ(playhead(), std::make_pair(11.5, std::int64_t(1)));
    EXPECT_EQ(playState(), 1);
    // Stopping freezes the playhead where playing left it, 11.5, and sets state 0.
    model->muvRemoteStop();
    EXPECT_EQ(playhead(), std::make_pair(11.5, std::int64_t(0)));
    EXPECT_EQ(playState(), 0);
    model->muvRemoteSeekToEnd();
    EXPECT_EQ(playhead().first, 120);
    model->muvRemoteSeekToStart();
    // From 0, two steps forward and one back leave exactly one frame, 1001/30000 s.
    model->muvRemoteStepForward();
    model->muvRemoteStepForward();
    model->muvRemoteStepBack();
    EXPECT_NEAR(playhead().first, 1001.0 / 30000, 1e-12);
    model->muvRemoteSeekToNextMarker(); // regions of 30 s slots start at 3, 33, 63, 93
    EXPECT_EQ(playhead().first, 3);
    // The second seek reaches 33, so going back to the previous marker returns to 3.
    model->muvRemoteSeekToNextMarker();
    model->muvRemoteSeekToPreviousMarker();
    EXPECT_EQ(playhead().first, 3);
}

// The editor passes absolute times: with the sequence starting at 3600, 3610 is 10 s into the
// timeline.
TEST(StandInModel, PlayTakesTheEditorsAbsoluteTime)
{
    StandInConfiguration configuration;
    configuration.sequenceStart = 3600;
    ModelFixture model(configuration);
    model->muvRemotePlayAt(3610);
    EXPECT_EQ(model->timeline().playheadTime(), 10);
    model->muvRemoteStop();
    // A time that does not fall in the timeline plays from the playhead the panel has just set.
    model->muvRemoteMovePlayheadTo(20);
    // 20 lies before the sequence start of 3600, so playing starts at the playhead the preceding
    // move set, also 20.
    model->muvRemotePlayAt(20);
    EXPECT_EQ(model->timeline().playheadTime(), 20);
    EXPECT_EQ(model->timeline().playState(), MUVXPC::MUVRemotePlayState::playing);
}

TEST(StandInModel, LogsAcceptedCallsOffTheAnsweringPathInTheOrderOfEvents)
{
    StandInConfiguration configuration;
    // Stop and the playhead query are both accepted, so both are recorded and wait; with a
    // one-hour delay only a refusal or a flush writes anything.
    configuration.logDelay = 3600; // nothing is written on its own during the test
    ModelFixture model(configuration);
    platform::test::LogCapture log;
    int answers = 0;
    model->muvRemoteStop();
    model->muvRemotePlayheadTimeWithCompletionHandler([&](double, std::int64_t) { ++answers; });
    // Answered and recorded, the entries still waiting.
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(model->record().count(), 2u);
    EXPECT_EQ(model->log().waiting(), 2u);
    EXPECT_TRUE(log.messages().empty());

    // A refusal is written at once, after what waited.
    model->muvRemoteMovePlayheadTo(kNaN);
    // The two waiting entries come out first, in call order, then the refusal, which carries the
    // selector as a prefix.
    auto messages = log.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "muvRemoteStop");
    EXPECT_EQ(messages[1], "muvRemotePlayheadTimeWithCompletionHandler:");
    EXPECT_EQ(messages[2].rfind("Refused muvRemoteMovePlayheadTo:", 0), 0u) << messages[2];

    model->muvRemoteSeekToEnd();
    // flush writes the waiting entry at once, at info level, without waiting out the delay.
    model->log().flush();
    EXPECT_EQ(log.messages().back(), "muvRemoteSeekToEnd");
    EXPECT_EQ(log.entries().back().type, platform::LogType::info);
}

TEST(StandInModel, LeavesOutSyncCallsWhenAskedButStillRecordsAndRefusesThem)
{
    StandInConfiguration configuration;
    // The playhead query and the move to 2 are left out of the log, while stop and the refused
    // move still appear.
    configuration.logSyncCalls = false;
    ModelFixture model(configuration);
    platform::test::LogCapture log;
    model->muvRemotePlayheadTimeWithCompletionHandler([](double, std::int64_t) {});
    model->muvRemoteMovePlayheadTo(2);
    model->muvRemoteStop();
    model->muvRemoteMovePlayheadTo(kNaN);
    model->log().flush();
    // All four calls are recorded, the refused one included, whatever reaches the log.
    EXPECT_EQ(model->record().count(), 4u);
    auto messages = log.messages();
    ASSERT_EQ(messages.size(), 2u) << ::testing::PrintToString(messages);
    EXPECT_EQ(messages[0], "muvRemoteStop");
    EXPECT_EQ(messages[1].rfind("Refused muvRemoteMovePlayheadTo:", 0), 0u) << messages[1];
}

TEST(StandInModel, WritesAWaitingEntryWithinItsDelay)
{
    StandInConfiguration configuration;
    configuration.logDelay = 0.01;
    ModelFixture model(configuration);
    platform::test::LogCapture log;
    model->muvRemoteSeekToStart();
    // The delayed write runs as main-loop work, so the test spins the loop until the line appears,
    // giving up after 10 s.
    EXPECT_TRUE(platform::test::spinMainLoopUntil([&] { return log.contains("muvRemoteSeekToStart"); }, 10));
    EXPECT_EQ(model->log().waiting(), 0u);
}

// Every time-taking call refuses NaN and both infinities, records the refusal, logs it and leaves
// playhead, state and points untouched.
TEST(StandInModel, RefusesTimesThatAreNotFiniteAndLogsThem)
{
    using Call = void (StandInModel::*)(double);
    struct Case {
        Call call;
        const char* selector;
    };
    const Case cases[] = {
        { &StandInModel::muvRemoteMovePlayheadTo, "muvRemoteMovePlayheadTo:" },
        { &StandInModel::muvRemotePlayAt, "muvRemotePlayAt:" },
        { &StandInModel::muvRemoteSetInPointAt, "muvRemoteSetInPointAt:" },
        { &StandInModel::muvRemoteSetOutPointAt, "muvRemoteSetOutPointAt:" },
    };
    for (const auto& c : cases) {
        for (double bad : { kNaN, kInfinity, -kInfinity }) {
            SCOPED_TRACE(std::string(c.selector) + " " + std::to_string(bad));
            ModelFixture model;
            platform::test::LogCapture log;
            // A fresh fixture per case, and a first move to 7, let the checks below see that the
            // refused call changed nothing: the record holds exactly this move and the refusal.
            model->muvRemoteMovePlayheadTo(7);
            ((*model.model).*c.call)(bad);
            auto calls = model->record().calls();
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[1].selector, c.selector);
            EXPECT_FALSE(calls[1].accepted());
            EXPECT_TRUE(log.contains("Refused " + std::string(c.selector)));
            EXPECT_EQ(model->timeline().playheadTime(), 7);
            EXPECT_EQ(model->timeline().playState(), MUVXPC::MUVRemotePlayState::stopped);
            EXPECT_FALSE(model->timeline().inPoint());
            EXPECT_FALSE(model->timeline().outPoint());
        }
    }
}

TEST(StandInModel, BounceRendersTheAskedFormatAndAnswersABookmarkAndTheRange)
{
    ModelFixture model;
    struct Case {
        double sampleRate;
        std::int64_t channels, bitDepth;
    };
    // The same model bounces three formats in turn; each must produce a new file in the output
    // folder matching its settings.
    for (const auto& c : { Case { 48000, 2, 24 }, Case { 44100, 1, 16 }, Case { 96000, 6, 32 } }) {
        Reply<std::optional<Data>> reply;
        model->muvRemoteBounceAudioWithExportSettings(settings(c.sampleRate, c.channels, c.bitDepth), reply.callback());
        ASSERT_EQ(reply.calls, 1);
        ASSERT_TRUE(*reply.value);
        // The envelope carries startTime, endTime and bookmarkData, the last a Base64 bookmark to
        // the written file.
        auto properties = MUVXPC::MUVRemoteResponse::parse(**reply.value);
        ASSERT_TRUE(properties);
        EXPECT_EQ(properties->at("startTime"), "0");
        EXPECT_EQ(properties->at("endTime"), "120");
        auto bookmark = platform::Base64::decode(properties->at("bookmarkData"));
        ASSERT_TRUE(bookmark);
        auto resolved = platform::Bookmark::resolve(*bookmark);
        EXPECT_FALSE(resolved.isStale);
        auto path = resolved.url.fileSystemPath();
        // The bookmark must resolve to a file directly inside the model's output folder.
        EXPECT_EQ(path.parent_path(), model->outputFolder());
        auto info = readWave(platform::FileManager::defaultManager().contents(path.string()));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->sampleRate, c.sampleRate);
        EXPECT_EQ(info->channels, c.channels);
        EXPECT_EQ(info->bitsPerSample, c.bitDepth);
        // The range answered is 0 to 120, yet the file holds 0.4 s of frames; at 48000 Hz, 2
        // channels and 24 bits that is 19200 frames of 6 bytes.
        EXPECT_EQ(info->dataSize, std::llround(0.4 * c.sampleRate) * info->blockAlign);
    }

    // With a selection the bounce covers it.
    model->muvRemoteSetInPointAt(12.5);
    model->muvRemoteSetOutPointAt(20);
    Reply<std::optional<Data>> reply;
    // Default-constructed settings are valid, so this bounce succeeds and only the range changes.
    model->muvRemoteBounceAudioWithExportSettings(std::make_shared<MUVRemoteExportSettings>(), reply.callback());
    auto properties = MUVXPC::MUVRemoteResponse::parse(**reply.value);
    // The range is answered as written, 12.5 and 20, with no trailing zeros.
    EXPECT_EQ(properties->at("startTime"), "12.5");
    EXPECT_EQ(properties->at("endTime"), "20");
}

TEST(StandInModel, BadExportSettingsGetAnErrorEnvelopeAndNoFile)
{
    ModelFixture model;
    platform::test::LogCapture log;
    // Zero or NaN sample rate, negative or zero channels, zero bit depth, and no settings at all.
    const std::shared_ptr<MUVRemoteExportSettings> cases[] = {
        settings(0, 2, 24),
        settings(48000, -1, 24),
        settings(48000, 0, 24),
        settings(48000, 2, 0),
        settings(kNaN, 2, 24),
        nullptr,
    };
    for (const auto& bad : cases) {
        // A null case has no description to print, so the trace names it "nil".
        SCOPED_TRACE(bad ? bad->description() : "nil");
        Reply<std::optional<Data>> bounce, reconform;
        model->muvRemoteBounceAudioWithExportSettings(bad, bounce.callback());
        ASSERT_EQ(bounce.calls, 1);
        ASSERT_TRUE(*bounce.value);
        auto error = envelopeError(**bounce.value);
        ASSERT_TRUE(error);
        EXPECT_NE(error->find("Invalid export settings"), std::string::npos) << *error;
        // The reconform reply has no error channel: it answers nothing.
        model->muvRemoteImportReconformAudioWithExportSettings(bad, reconform.callback());
        ASSERT_EQ(reconform.calls, 1);
        EXPECT_FALSE(*reconform.value);
        // Reconform answers nothing, but the record still marks the call as refused.
        EXPECT_FALSE(model->record().calls().back().accepted());
    }
    EXPECT_TRUE(log.contains("Refused muvRemoteBounceAudioWithExportSettings:completionHandler:"));
    // One check after all cases: no refused call, bounce or reconform, left a file behind.
    EXPECT_TRUE(platform::FileManager::defaultManager().contentsOfDirectory(model->outputFolder().string()).empty());
}

TEST(StandInModel, ImportAndReconformAnswerFinalCutProXMLFromTheFixtures)
{
    ModelFixture model;
    Reply<std::optional<Data>> project, reconform;
    model->muvRemoteImportProjectWithCompletionHandler(project.callback());
    ASSERT_TRUE(*project.value);
    // The project reply is the fixture file's bytes unchanged.
    EXPECT_EQ(**project.value,
        platform::FileManager::defaultManager().contents(std::string(MUV_STANDIN_FIXTURES) + "/Project.fcpxml"));
    EXPECT_EQ(platform::XMLDocumentModel::parse(text(**project.value)).rootElement()->name(), "fcpxml");

    // The reconform document is built for the asked format: its asset states the rate and channel
    // count and links to a WAVE file written with them.
    model->muvRemoteImportReconformAudioWithExportSettings(settings(44100, 1, 16), reconform.callback());
    ASSERT_TRUE(*reconform.value);
    auto root = *platform::XMLDocumentModel::parse(text(**reconform.value)).rootElement();
    EXPECT_EQ(root.name(), "fcpxml");
    auto asset = root.firstDescendant("asset");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->attributeValue("audioRate"), "44100");
    EXPECT_EQ(asset->attributeValue("audioChannels"), "1");
    // media-rep is dereferenced without a check; a document without one would crash the test
    // rather than fail it.
    auto source = platform::Url::fromString(*asset->firstDescendant("media-rep")->attributeValue("src"));
    ASSERT_TRUE(source && source->isFileURL());
    auto info = readWave(platform::FileManager::defaultManager().contents(source->path()));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sampleRate, 44100u);
    EXPECT_EQ(info->channels, 1);
}

TEST(StandInModel, MissingFixturesAnswerNothing)
{
    platform::test::TestFolder empty;
    StandInConfiguration configuration;
    configuration.fixturesFolder = empty.path();
    // The fixtures folder is set to an empty folder, so neither fixture file exists.
    ModelFixture model(configuration);
    platform::test::LogCapture log;
    Reply<std::optional<Data>> project, reconform;
    model->muvRemoteImportProjectWithCompletionHandler(project.callback());
    model->muvRemoteImportReconformAudioWithExportSettings(
        std::make_shared<MUVRemoteExportSettings>(), reconform.callback());
    // Both handlers still run once, each with an empty answer, and the failure is logged.
    EXPECT_EQ(project.calls, 1);
    EXPECT_FALSE(*project.value);
    EXPECT_EQ(reconform.calls, 1);
    EXPECT_FALSE(*reconform.value);
    EXPECT_TRUE(log.contains("Cannot read fixture"));
}

TEST(StandInModel, ShareDescriptionKeepsTheDocumentAndAnswersAnEnvelope)
{
    ModelFixture model;
    const std::string fcpxml = "<?xml version=\"1.0\"?><fcpxml version=\"1.10\"><resources/></fcpxml>";
    using platform::LogType;
    struct Case {
        std::string document;
        std::int64_t options;
        std::optional<std::string> mode; // nothing: an error envelope
        LogType refusal = LogType::error; // how a refusal is logged: the wrong document is a person's mistake
    };
    // Options 0, 1 and 3 map to the three import modes and 2 or -1 are refused; a document that is
    // not fcpxml (not XML, another root, empty) is refused whatever the options.
    const Case cases[] = {
        { fcpxml, 0, "allData" },
        { fcpxml, 1, "onlySettings" },
        { fcpxml, 3, "reconformData" },
        { fcpxml, 2, std::nullopt },
        { fcpxml, -1, std::nullopt },
        { "not xml at all", 0, std::nullopt, LogType::info },
        { "<muvremote/>", 0, std::nullopt, LogType::info },
        { "", 0, std::nullopt, LogType::info },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document + " " + std::to_string(c.options));
        // A capture per case, so the refusal found below belongs to this case.
        platform::test::LogCapture log;
        Reply<std::optional<Data>> reply;
        model->muvRemoteShareDescriptionWithData(bytes(c.document), c.options, reply.callback());
        ASSERT_EQ(reply.calls, 1);
        ASSERT_TRUE(*reply.value);
        if (c.mode) {
            EXPECT_EQ(MUVXPC::MUVRemoteResponse::parse(**reply.value),
                (Properties { { "importMode", *c.mode }, { "size", std::to_string(c.document.size()) } }));
            auto shared = model->lastSharedDescription();
            ASSERT_TRUE(shared);
            EXPECT_EQ(shared->data, bytes(c.document));
            // The kept description holds the bytes as sent, and its mode's raw value equals the
            // options passed.
            EXPECT_EQ(MUVXPC::rawValue(shared->mode), c.options);
        } else {
            EXPECT_TRUE(envelopeError(**reply.value));
            EXPECT_FALSE(model->record().calls().back().accepted());
            const auto entries = log.entries();
            const auto refused = std::find_if(entries.begin(), entries.end(),
                [](const auto& entry) { return entry.message.starts_with("Refused muvRemoteShareDescription"); });
            ASSERT_NE(refused, entries.end());
            EXPECT_EQ(refused->type, c.refusal) << refused->message;
        }
    }
}

TEST(StandInModel, CreateCallsAnswerAFlag)
{
    ModelFixture model;
    struct Case {
        std::string text;
        bool audio, trigger;
    };
    // Audio needs text with something to search for; a trigger takes any non-empty text; empty
    // text and text one past maximumTextLength get false from both.
    const Case cases[] = {
        { "drums", true, true },
        { " ", false, true }, // a blank is a trigger key, but nothing to search for
        { "", false, false },
        { std::string(StandInModel::maximumTextLength + 1, 'x'), false, false },
    };
    for (const auto& c : cases) {
        Reply<bool> audio, trigger;
        model->muvRemoteCreateAudioFrom(c.text, audio.callback());
        model->muvRemoteCreateTriggerFrom(c.text, trigger.callback());
        EXPECT_EQ(audio.value, c.audio) << c.text.size();
        EXPECT_EQ(trigger.value, c.trigger) << c.text.size();
    }
}

TEST(StandInModel, SelectionAndReplacementShowInTheSummary)
{
    ModelFixture model;
    // Reads each child of the summary's root as a region's name and color pair.
    auto summary = [&] {
        Reply<std::optional<Data>> reply;
        model->muvRemoteRequestTimelineSummaryWithCompletionHandler(reply.callback());
        std::vector<std::pair<std::string, std::string>> regions;
        auto root = *platform::XMLDocumentModel::parse(text(**reply.value)).rootElement();
        for (const auto& region : root.children())
            regions.emplace_back(*region.attributeValue("name"), *region.attributeValue("color"));
        return regions;
    };
    auto before = summary();
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(before[0].first, "Region 1");
    EXPECT_EQ(before[0].second, "0.9,0.3,0.25,1");

    // The 40 to 50 selection lies within the second region only, so replacing renames that one to
    // "Replacement 1" and leaves the others as they were.
    model->muvRemoteSetInPointAt(40);
    model->muvRemoteSetOutPointAt(50);
    int replied = 0;
    model->muvRemoteReplaceSelectedRegionsWithCompletionHandler([&] { ++replied; });
    EXPECT_EQ(replied, 1);
    auto after = summary();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1].first, "Replacement 1");
    EXPECT_EQ(after[2], before[2]);

    // With no selection the replace call still answers, and the summary stays unchanged.
    model->muvRemoteClearSelection();
    model->muvRemoteReplaceSelectedRegionsWithCompletionHandler([&] { ++replied; });
    EXPECT_EQ(replied, 2);
    EXPECT_EQ(summary(), after);
}

TEST(StandInModel, RecordsEveryCallInOrderWithItsArguments)
{
    ModelFixture model;
    // The shared document's size and digest (sha256sum of "<fcpxml/>").
    const std::string fcpxmlDigest = "979b046eafb48ab6dee711d09591a6bdef92f0b1da8780d5ecab43d760608a0a";
    // Five calls of different kinds get indexes 0 to 4, each recorded with its selector and
    // arguments.
    model->muvRemoteMovePlayheadTo(12.5);
    model->muvRemoteCreateTriggerFrom("io", [](bool) {});
    // Documents are recorded by size and digest, not by content.
    model->muvRemoteShareDescriptionWithData(bytes("<fcpxml/>"), 1, [](std::optional<Data>) {});
    model->muvRemoteBounceAudioWithExportSettings(std::make_shared<MUVRemoteExportSettings>(), [](auto) {});
    model->muvRemoteClearSelection();
    std::vector<std::string> descriptions;
    for (const auto& call : model->record().calls())
        descriptions.push_back(call.description());
    EXPECT_EQ(descriptions,
        (std::vector<std::string> { "muvRemoteMovePlayheadTo: 12.5", "muvRemoteCreateTriggerFrom:completionHandler: io",
            "muvRemoteShareDescriptionWithData:options:completionHandler: 9 bytes sha256 " + fcpxmlDigest + " 1",
            "muvRemoteBounceAudioWithExportSettings:completionHandler: MUVRemoteExportSettings: preserveEffectsTails: "
            "true, channels: 2, bitDepth: 24, sampleRate: 48000.0",
            "muvRemoteClearSelection" }));
    // The JSON line lists its keys alphabetically, with refusal null for an accepted call.
    EXPECT_EQ(model->record().calls()[2].jsonLine(),
        "{\"arguments\":[\"9 bytes sha256 " + fcpxmlDigest
            + "\",\"1\"],\"index\":2,\"refusal\":null,"
              "\"selector\":\"muvRemoteShareDescriptionWithData:options:completionHandler:\"}");

    // A waiter sees a call that arrives on another thread, and only calls from the position asked.
    EXPECT_FALSE(model->record().waitForCall("muvRemoteMovePlayheadTo:", 0.01, 1));
    // The call from the other thread is the sixth, so it gets index 5.
    std::thread link([&] { model->muvRemoteMovePlayheadTo(3); });
    auto call = model->record().waitForCall("muvRemoteMovePlayheadTo:", 10, 1);
    link.join();
    ASSERT_TRUE(call);
    EXPECT_EQ(call->index, 5u);
    EXPECT_EQ(call->arguments, std::vector<std::string> { "3" });
}

// The record keeps only the last keptCalls calls but numbers and reports every call, dropped ones
// included.
TEST(StandInModel, TheRecordKeepsTheLatestCallsAndCountsEveryOne)
{
    MainApplicationStandIn::CallRecord record;
    std::size_t observed = 0;
    record.addObserver([&](const MainApplicationStandIn::RecordedCall&) { ++observed; });
    // Five more than are kept, so indexes 0 to 4 are dropped and 5 to total - 1 remain.
    const std::size_t total = MainApplicationStandIn::CallRecord::keptCalls + 5;
    for (std::size_t i = 0; i < total; ++i)
        record.append(i + 1 == total ? "last" : "muvRemotePlayheadTimeWithCompletionHandler:", {});
    EXPECT_EQ(observed, total);
    EXPECT_EQ(record.count(), total);
    auto calls = record.calls();
    ASSERT_EQ(calls.size(), MainApplicationStandIn::CallRecord::keptCalls);
    EXPECT_EQ(calls.front().index, 5u);
    EXPECT_EQ(calls.back().index, total - 1);
    // Positions still count every call, kept or not.
    EXPECT_EQ(record.waitForCall("last", 0, 2)->index, total - 1);
    // Searching from 0, the first match still kept is index 5, because 0 to 4 were dropped.
    EXPECT_EQ(record.waitForCall("muvRemotePlayheadTimeWithCompletionHandler:", 0, 0)->index, 5u);
}
