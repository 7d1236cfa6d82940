/*
 * Tests for the values and link objects of MUVXPC: raw-value tables, the remote model's selector
 * table and its lifetime at process exit, the proxy's queued and given-up calls, the exported
 * object's data replies, the export settings' archiving and the response envelope. The proxy tests
 * make a connection to an anonymous listener and never resume it, so every call stays queued; each
 * test invalidates both ends when done. The envelope tests go through MUVRemoteResponse::create
 * and parse, and compare results as Properties or as raw bytes.
 */
#include "ScriptedModel.hpp"

#include "MUVXPC/MUVRemoteExportSettings.hpp"
#include "MUVXPC/MUVRemoteModel.hpp"
#include "MUVXPC/MUVRemoteResponse.hpp"

#include "Platform/Testing/Bytes.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/XPC/XPCConnection.hpp"
#include "Platform/XPC/XPCListener.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>

using namespace MUVXPC;
using platform::Data;
using platform::test::bytes;

namespace {
// Copies the bytes one for one into a string, decoding nothing, so the written XML is compared
// exactly as it was produced.
std::string text(const Data& data)
{
    return std::string(data.begin(), data.end());
}
} // namespace

// The two tables share raw numbers but not ranges: -1 and 4 fall outside both, 2 is only a play
// state and 3 only an import mode. The reverse mapping is checked only where a value exists.
TEST(MUVRemoteValues, PlayStateAndImportModeRawValues)
{
    struct Case {
        std::int64_t raw;
        std::optional<MUVRemotePlayState> state;
        std::optional<DescriptionImportMode> mode;
    };
    Case cases[] = {
        { -1, std::nullopt, std::nullopt },
        { 0, MUVRemotePlayState::stopped, DescriptionImportMode::allData },
        { 1, MUVRemotePlayState::playing, DescriptionImportMode::onlySettings },
        { 2, MUVRemotePlayState::scrubbing, std::nullopt },
        { 3, std::nullopt, DescriptionImportMode::reconformData },
        { 4, std::nullopt, std::nullopt },
    };
    for (auto& c : cases) {
        // The raw number goes into the failure message, so a failing case can be found in the
        // table.
        EXPECT_EQ(playStateFromRawValue(c.raw), c.state) << c.raw;
        EXPECT_EQ(importModeFromRawValue(c.raw), c.mode) << c.raw;
        if (c.state) {
            EXPECT_EQ(rawValue(*c.state), c.raw);
        }
        if (c.mode) {
            EXPECT_EQ(rawValue(*c.mode), c.raw);
        }
    }
}

// 24 selectors are checked at both ends and at index 13; the table's order is the order in which
// methods are addressed.
TEST(MUVRemoteValues, ProtocolTableListsEverySelectorInOrder)
{
    auto interface = MUVRemoteModelInterface();
    EXPECT_EQ(interface->protocolName(), "MUVRemoteModel");
    ASSERT_EQ(interface->methods().size(), 24u);
    EXPECT_EQ(interface->methods().front().selector, "muvRemoteGetPlayStateWithCompletionHandler:");
    EXPECT_EQ(interface->methods()[13].selector, "muvRemoteShareDescriptionWithData:options:completionHandler:");
    EXPECT_EQ(interface->methods().back().selector, "muvRemoteRequestTimelineSummaryWithCompletionHandler:");
    // rfind with position 0 can only match at the start, so this returns 0 only when the selector
    // begins with the prefix.
    for (auto& method : interface->methods())
        EXPECT_EQ(method.selector.rfind("muvRemote", 0), 0u) << method.selector;
}

// The link's threads set up connections with the interface until the process ends, also while it
// exits: a handler registered before the interface is first made runs after everything made since has
// been torn down, as such a late connection would. The child is a fresh run of this program.
TEST(MUVRemoteValues, TheInterfaceOutlivesTheProcesssStaticObjects)
{
    // The style in force is saved and restored afterwards, so later death tests keep their own.
    const auto style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Handlers registered with atexit run after every static object constructed later has been
    // destroyed. This one therefore reads the interface after its teardown, and std::_Exit leaves
    // with 0 only while the methods are still there. If the handler never ran, the std::exit(3)
    // call ends the child with 3.
    EXPECT_EXIT(
        {
            std::atexit([] { std::_Exit(MUVRemoteModelInterface()->methods().empty() ? 3 : 0); });
            MUVRemoteModelInterface();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(MUVRemoteModelProxy, ASharedDocumentIsSentFromTheCallersBytes)
{
    // Nothing flows before the connection resumes: the call waits in its queue with what it sends.
    auto listener = platform::XPCListener::anonymousListener();
    auto connection = platform::XPCConnection::make(listener->endpoint());
    MUVRemoteModelProxy model(std::make_shared<platform::XPCProxy>(connection, MUVRemoteModelInterface()));
    // 256 KiB of 'x', shared through a pointer so the test can watch how many hold it.
    auto document = std::make_shared<const Data>(256 * 1024, 'x');
    model.muvRemoteShareDescriptionWithSharedData(document, 0, nullptr);
    EXPECT_GT(document.use_count(), 1); // the queued call holds these bytes, not a copy of them
    connection->invalidate();
    listener->invalidate();
    // Once both ends are invalidated, the queued call lets go of the document; the count falls
    // back to the test's own reference, and the bytes are unchanged.
    EXPECT_TRUE(platform::test::spinMainLoopUntil([&] { return document.use_count() == 1; }));
    EXPECT_EQ(*document, Data(256 * 1024, 'x'));
}

// A call the link gives up, as the oldest of more than it keeps waiting, is answered as a failed one:
// the tile that made it says so instead of waiting for good. Each is told once.
TEST(MUVRemoteModelProxy, ACallTheLinkGivesUpIsAnsweredAsAFailedOne)
{
    // Nothing flows before the connection resumes: every call waits for its reply.
    auto listener = platform::XPCListener::anonymousListener();
    auto connection = platform::XPCConnection::make(listener->endpoint());
    MUVRemoteModelProxy model(std::make_shared<platform::XPCProxy>(connection, MUVRemoteModelInterface()));
    std::mutex mutex;
    std::vector<std::string> answers;
    // Replies and give-ups may arrive on the connection's queue, so the list is guarded.
    auto answer = [&](std::string what) {
        std::lock_guard lock(mutex);
        answers.push_back(std::move(what));
    };
    // Makes a completion labelled with the call's name; a missing reply is recorded as failed.
    auto data = [&](const char* call) {
        return [&, call](std::optional<Data> reply) { answer(std::string(call) + (reply ? ": data" : ": failed")); };
    };
    model.muvRemoteImportProjectWithCompletionHandler(data("import"));
    model.muvRemoteCreateAudioFrom("text", [&](bool ok) { answer(ok ? "audio: made" : "audio: failed"); });
    model.muvRemoteRequestTimelineSummaryWithCompletionHandler(data("summary"));
    // Adds maximumPendingReplies more calls to the three above, which puts the total three over
    // the limit. The three oldest, import, audio and summary, are the ones to be given up.
    for (std::size_t i = 3; i < platform::XPCConnection::maximumPendingReplies + 3; ++i)
        model.muvRemoteTimelineDurationWithCompletionHandler([&](double) { answer("duration"); });
    EXPECT_TRUE(platform::test::spinMainLoopUntil([&] {
        std::lock_guard lock(mutex);
        return answers.size() == 3;
    }));
    // A block queued behind the calls on the connection's queue; once it has run, the list is read
    // again, so an extra give-up or a different order would show.
    const auto queued = std::make_shared<std::atomic<bool>>(false);
    connection->queue()->async([queued] { *queued = true; });
    EXPECT_TRUE(platform::test::spinMainLoopUntil([&] { return queued->load(); }));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(answers, (std::vector<std::string> { "import: failed", "audio: failed", "summary: failed" }));
    }
    connection->invalidate();
    listener->invalidate();
}

// Each give-up form hands back its call, which its sender may forget: neither its reply nor its
// give-up then runs, and it no longer counts toward the calls the link keeps waiting.
TEST(MUVRemoteModelProxy, TheCallOfEachGiveUpFormCanBeForgotten)
{
    using Send = std::function<platform::XPCPendingCall(MUVRemoteModelProxy&, std::function<void()>)>;
    struct Case {
        const char* name;
        Send send;
    };
    const Case cases[] = {
        { "the playhead request",
            [](MUVRemoteModelProxy& model, std::function<void()> told) {
                // Both the reply and the give-up bump the same counter, so either running shows up
                // as a nonzero count.
                return model.askPlayheadTime([told](double, std::int64_t) { told(); }, told);
            } },
        { "the replace",
            [](MUVRemoteModelProxy& model, std::function<void()> told) {
                return model.replaceSelectedRegions(told, told);
            } },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Nothing flows before the connection resumes: every call waits for its reply.
        auto listener = platform::XPCListener::anonymousListener();
        auto connection = platform::XPCConnection::make(listener->endpoint());
        MUVRemoteModelProxy model(std::make_shared<platform::XPCProxy>(connection, MUVRemoteModelInterface()));
        const auto told = std::make_shared<std::atomic<int>>(0);
        // The returned pending call is forgotten at once, before any other call is queued.
        item.send(model, [told] { ++*told; }).forget();
        // As many more as the link keeps waiting: were the forgotten call still counted, the oldest of
        // them would be given up.
        const auto givenUp = std::make_shared<std::atomic<int>>(0);
        // Exactly the limit: were the forgotten call still counted, there would be one call too
        // many and the oldest of these would bump givenUp.
        for (std::size_t i = 0; i < platform::XPCConnection::maximumPendingReplies; ++i)
            model.askPlayheadTime(nullptr, [givenUp] { ++*givenUp; });
        const auto queued = std::make_shared<std::atomic<bool>>(false);
        connection->queue()->async([queued] { *queued = true; });
        EXPECT_TRUE(platform::test::spinMainLoopUntil([&] { return queued->load(); }));
        // Neither the forgotten call's reply nor its give-up ran, and none of the later calls was
        // given up.
        EXPECT_EQ(*told, 0);
        EXPECT_EQ(*givenUp, 0);
        connection->invalidate();
        listener->invalidate();
    }
}

TEST(MUVRemoteModelExportedObject, ADataReplyGoesOnInTheModelsBuffer)
{
    // A project can be tens of megabytes: its reply reaches the wire in the buffer the model filled.
    struct Importer : muvxpctest::ScriptedModel {
        const std::uint8_t* answered = nullptr;
        void muvRemoteImportProjectWithCompletionHandler(std::function<void(std::optional<Data>)> reply) override
        {
            // A 1 MiB buffer whose address is recorded before it is moved into the reply.
            Data project(1024 * 1024, 'x');
            answered = project.data();
            reply(std::move(project));
        }
    };
    auto model = std::make_shared<Importer>();
    MUVRemoteModelExportedObject exported(model);
    auto* method = MUVRemoteModelInterface()->method("muvRemoteImportProjectWithCompletionHandler:");
    ASSERT_TRUE(method);
    std::vector<platform::XPCArgumentValue> sent;
    // The call carries no arguments, and its reply arguments are captured in place of being sent.
    exported.handleCall(
        *method, {}, [&](std::vector<platform::XPCArgumentValue> arguments) { sent = std::move(arguments); });
    ASSERT_EQ(sent.size(), 1u);
    auto& data = std::get<std::optional<Data>>(sent[0]);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 1024u * 1024);
    // The same address as the model's buffer shows that no copy was made between the model and the
    // reply arguments.
    EXPECT_EQ(data->data(), model->answered);
}

TEST(MUVRemoteExportSettings, DescribesItselfAndRoundTrips)
{
    MUVRemoteExportSettings settings;
    // These are the defaults; the sample rate is written in shortest form with a trailing .0.
    EXPECT_EQ(settings.description(),
        "MUVRemoteExportSettings: preserveEffectsTails: true, channels: 2, bitDepth: 24, sampleRate: 48000.0");
    EXPECT_TRUE(MUVRemoteExportSettings::supportsSecureCoding());

    settings.setPreserveEffectsTails(false);
    // The setters take values outside sensible ranges, such as negative channels and zero bit
    // depth, and the archive carries them unchanged.
    settings.setChannels(-6);
    settings.setBitDepth(0);
    settings.setSampleRate(44100.25);
    MUVRemoteModelInterface(); // registers the class
    auto archive = platform::XPCKeyedArchiver::archivedValue(settings);
    EXPECT_EQ(
        archive.find("class")->stringValue() ? *archive.find("class")->stringValue() : "", "MUVRemoteExportSettings");
    // Decoding is allowed only for the class named in the list.
    auto decoded = std::dynamic_pointer_cast<MUVRemoteExportSettings>(
        platform::XPCKeyedUnarchiver::unarchivedObject(archive, { "MUVRemoteExportSettings" }));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->description(),
        "MUVRemoteExportSettings: preserveEffectsTails: false, channels: -6, bitDepth: 0, sampleRate: 44100.25");
}

// Only channels is present, so the other fields come back as false or zero, not as the defaults
// seen in the description test above.
TEST(MUVRemoteExportSettings, AMissingKeyReplacesTheDefaultWithZero)
{
    MUVRemoteModelInterface();
    platform::Value archive(platform::ValueDictionary {
        { "class", "MUVRemoteExportSettings" }, { "values", platform::ValueDictionary { { "channels", 1 } } } });
    auto decoded = std::dynamic_pointer_cast<MUVRemoteExportSettings>(
        platform::XPCKeyedUnarchiver::unarchivedObject(archive, { "MUVRemoteExportSettings" }));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->preserveEffectsTails());
    EXPECT_EQ(decoded->channels(), 1);
    EXPECT_EQ(decoded->bitDepth(), 0);
    EXPECT_EQ(decoded->sampleRate(), 0.0);
}

TEST(MUVRemoteExportSettings, SampleRateTextIsTheShortestThatReadsBack)
{
    struct Case {
        double value;
        const char* text;
    };
    // Whole numbers gain ".0", fractions keep only the digits needed, and 1e16 switches to
    // exponent form.
    Case cases[] = { { 48000, "48000.0" }, { 0, "0.0" }, { 0.1, "0.1" }, { 44100.5, "44100.5" }, { -2, "-2.0" },
        { 1e16, "1e+16" } };
    for (auto& c : cases)
        EXPECT_EQ(shortestDescription(c.value), c.text);
}

TEST(MUVRemoteResponse, CreateAndParse)
{
    // The layout is the document model's: the declaration on a line of its own.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n";
    // With neither an error nor properties, the root is empty, and parse yields empty Properties,
    // not nullopt.
    EXPECT_EQ(text(*MUVRemoteResponse::create(std::nullopt, std::nullopt)), declaration + "<muvremote/>");
    EXPECT_EQ(MUVRemoteResponse::parse(*MUVRemoteResponse::create(std::nullopt, std::nullopt)),
        MUVRemoteResponse::Properties {});
    // Empty properties are still written as their own element.
    auto empty = *MUVRemoteResponse::create(std::nullopt, MUVRemoteResponse::Properties {});
    EXPECT_NE(text(empty).find("<properties/>"), std::string::npos);
    EXPECT_EQ(MUVRemoteResponse::parse(empty), MUVRemoteResponse::Properties {});

    // Markup characters, both quote kinds, a tab and a newline must all survive a round trip in
    // attribute values.
    MUVRemoteResponse::Properties tricky { { "bookmarkData", "a<b>&\"c'\td\ne" }, { "startTime", "1.5" } };
    EXPECT_EQ(MUVRemoteResponse::parse(*MUVRemoteResponse::create(std::nullopt, tricky)), tricky);

    // With both parts present, properties are written before the error element.
    auto both = *MUVRemoteResponse::create(platform::Error::withDescription("Render", 42, "Render failed"),
        MUVRemoteResponse::Properties { { "a", "1" } });
    EXPECT_LT(text(both).find("<properties"), text(both).find("<error code=\"42\">Render failed</error>"));
    try {
        // An error envelope throws instead of returning properties. The thrown error has domain
        // MUVXPC and code 1 and keeps only the description, not the Render domain or code 42.
        MUVRemoteResponse::parse(both);
        FAIL() << "an error envelope must throw";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.domain(), "MUVXPC");
        EXPECT_EQ(error.code(), 1);
        EXPECT_EQ(error.localizedDescription(), "Render failed");
    }
}

TEST(MUVRemoteResponse, ReadsWhateverTheRootIsAndRefusesWhatIsNotAnEnvelope)
{
    struct Case {
        const char* name;
        std::string xml;
        std::optional<MUVRemoteResponse::Properties> expected;
    };
    // The root's name is not checked, an error with only whitespace is ignored, and only the first
    // properties element is read. Each malformed case gives nullopt.
    Case cases[] = {
        { "other root", "<answer><properties a=\"1\"/></answer>", MUVRemoteResponse::Properties { { "a", "1" } } },
        { "blank error", "<r><error code=\"3\">  \n </error><properties a=\"1\"/></r>",
            MUVRemoteResponse::Properties { { "a", "1" } } },
        { "first properties only", "<r><properties a=\"1\"/><properties b=\"2\"/></r>",
            MUVRemoteResponse::Properties { { "a", "1" } } },
        { "empty data", "", std::nullopt },
        { "not XML", "muvremote", std::nullopt },
        { "unclosed", "<muvremote><properties a=\"1\">", std::nullopt },
        { "document type", "<!DOCTYPE r [<!ENTITY e \"boom\">]><r><properties a=\"&e;\"/></r>", std::nullopt },
        { "two roots", "<r><properties a=\"1\"/></r><r/>", std::nullopt },
        { "duplicate attribute", "<r><properties a=\"1\" a=\"2\"/></r>", std::nullopt },
        { "undefined entity", "<r><properties a=\"&lol9;\"/></r>", std::nullopt },
        { "raw < in an attribute", "<r><properties a=\"1<2\"/></r>", std::nullopt },
        // The envelope is read in the encoding it declares, as a conforming reader reads it, or refused;
        // never as UTF-8 under another label.
        { "Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><properties a=\"caf\xE9\"/></r>",
            MUVRemoteResponse::Properties { { "a", "caf\xC3\xA9" } } },
        { "UTF-8 bytes under a Latin-1 label",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><properties a=\"caf\xC3\xA9\"/></r>",
            MUVRemoteResponse::Properties { { "a", "caf\xC3\x83\xC2\xA9" } } },
        { "labelled UTF-16, written in 8-bit text",
            "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><properties a=\"1\"/></r>", std::nullopt },
        // A fuzzing finding: "ut-f8", which iconv reads as UTF-8 and stops at the bad byte.
        { "not UTF-8 under a loosely named declaration",
            "<?xml version=\"1.0\" encoding=\"ut-f8\"?><r><properties a=\"\xFF\" b=\"1\"/></r>", std::nullopt },
    };
    for (auto& c : cases)
        EXPECT_EQ(MUVRemoteResponse::parse(bytes(c.xml)), c.expected) << c.name;
    Data huge = bytes("<r><properties a=\"");
    // Filled with 'x' to one byte past maximumSize.
    huge.resize(MUVRemoteResponse::maximumSize + 1, 'x');
    EXPECT_EQ(MUVRemoteResponse::parse(huge), std::nullopt);
}
