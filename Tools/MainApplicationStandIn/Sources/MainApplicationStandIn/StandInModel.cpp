/*
 * Answers the panel's remote calls against a simulated timeline. Most calls first go through note,
 * noteTime or noteSettings, which add the call to the record, log it and check it; only an
 * accepted call changes the SimulatedTimeline or gets a real answer. A shared description is
 * checked for its import mode, size and root element, then kept under m_mutex for
 * lastSharedDescription. Renders write sine-tone WAV files into the output folder. A folder the
 * model made itself is deleted by removeTemporaryFiles or the destructor, whichever runs first.
 */
#include "MainApplicationStandIn/StandInModel.hpp"

#include "MainApplicationStandIn/WaveFile.hpp"

#include "MUVXPC/MUVRemoteResponse.hpp"

#include "Platform/Foundation/Base64.hpp"
#include "Platform/Foundation/Bookmark.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/FileDigest.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"
#include "Platform/Log/OSLog.hpp"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace MainApplicationStandIn {

using MUVXPC::MUVRemoteResponse::Properties;
using platform::Data;

namespace {

    // A response that carries only an error (domain "com.muvola.MUV", code 1, the message as its
    // description) and no properties.
    std::optional<Data> errorEnvelope(const std::string& message)
    {
        return MUVXPC::MUVRemoteResponse::create(
            platform::Error::withDescription("com.muvola.MUV", 1, message), std::nullopt);
    }

    // The calls sync makes many times a second.
    bool isSyncCall(const char* selector)
    {
        // Compares the text, not the pointer. Only these two selectors count as sync calls, so
        // when logSyncCalls is off only their accepted calls go unlogged.
        const std::string_view name = selector;
        return name == "muvRemotePlayheadTimeWithCompletionHandler:" || name == "muvRemoteMovePlayheadTo:";
    }

    // Size and digest: enough to tell that a document arrived unchanged without recording it.
    std::string dataDescription(const Data& data)
    {
        // For example "2048 bytes sha256 " followed by the digest text.
        return std::to_string(data.size()) + " bytes sha256 "
            + platform::FileDigest::digest(data, platform::DigestAlgorithm::sha256);
    }

    std::string modeName(MUVXPC::DescriptionImportMode mode)
    {
        // Each enumerator has a case; the fallback below is reached only by a value outside the
        // enumeration.
        switch (mode) {
        case MUVXPC::DescriptionImportMode::allData:
            return "allData";
        case MUVXPC::DescriptionImportMode::onlySettings:
            return "onlySettings";
        case MUVXPC::DescriptionImportMode::reconformData:
            return "reconformData";
        }
        return "unknown";
    }

    std::string trimmed(const std::string& text)
    {
        // For example "  hi \n": first is 2 and last is 3, so substr(2, 2) gives "hi". Empty or
        // all-blank text gives "".
        auto first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            return {};
        auto last = text.find_last_not_of(" \t\r\n");
        return text.substr(first, last - first + 1);
    }

} // namespace

StandInModel::StandInModel(StandInConfiguration configuration)
    : m_configuration(std::move(configuration))
    , m_timeline(m_configuration.duration, m_configuration.frameDuration, m_configuration.clock)
    , m_log(DeferredLog::make({ "com.muvola.MUV", "StandIn" }, m_configuration.logDelay))
{
    // Regions are made before the folder. A folder that cannot be made throws out of the
    // constructor, so no half-built model is left.
    m_timeline.generateRegions(m_configuration.regionCount);
    if (m_configuration.outputFolder) {
        m_outputFolder = *m_configuration.outputFolder;
        std::error_code error;
        // With an error_code, a folder that already exists is not an error; any other failure is
        // thrown as a POSIX error naming the path.
        std::filesystem::create_directories(m_outputFolder, error);
        if (error)
            throw platform::Error::posix(error.value(), m_outputFolder.string());
    } else {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of
        // `pattern`. It creates a folder with a unique name.
        std::string pattern = (std::filesystem::temp_directory_path() / "muv-standin-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw platform::Error::posix(errno, pattern);
        m_outputFolder = pattern;
        // Only a folder made here is owned; a folder named in the configuration is never deleted.
        m_ownsOutputFolder = true;
    }
}

StandInModel::~StandInModel()
{
    removeTemporaryFiles();
}

void StandInModel::removeTemporaryFiles()
{
    std::lock_guard lock(m_mutex);
    // Clearing the flag under the lock makes a second call, from stop() and then the destructor,
    // do nothing. A failed removal is ignored.
    if (!m_ownsOutputFolder)
        return;
    m_ownsOutputFolder = false;
    std::error_code ignored;
    std::filesystem::remove_all(m_outputFolder, ignored);
}

std::optional<StandInModel::SharedDescription> StandInModel::lastSharedDescription() const
{
    std::lock_guard lock(m_mutex);
    // Returned as a copy under the lock, because a share can be stored on the link's queue while
    // another thread reads.
    return m_lastShared;
}

bool StandInModel::note(const char* selector, std::vector<std::string> arguments, std::optional<std::string> refusal,
    platform::LogType refusalType)
{
    // Every call is recorded, refused or not, with its arguments as text.
    auto call = m_record.append(selector, std::move(arguments), std::move(refusal));
    // A refusal is logged with the caller's log type, so a person's mistake can be logged as info
    // rather than as an error.
    if (call.refusal)
        m_log->write(refusalType, "Refused " + call.description());
    else if (m_configuration.logSyncCalls || !isSyncCall(selector))
        // The calls answered are what the stand-in reports.
        m_log->post(platform::LogType::info, call.description());
    // Callers act on the timeline only when this reports the call accepted.
    return call.accepted();
}

bool StandInModel::noteTime(const char* selector, double seconds)
{
    std::optional<std::string> refusal;
    // NaN or an infinity is refused before it can reach the timeline. The argument is still
    // recorded as its decimalText.
    if (!std::isfinite(seconds))
        refusal = "time is not a finite number";
    return note(selector, { decimalText(seconds) }, std::move(refusal));
}

bool StandInModel::noteSettings(const char* selector, const Settings& settings)
{
    // A missing settings object is recorded as "nil" and refused.
    if (!settings)
        return note(selector, { "nil" }, "no export settings");
    // WaveFile::problem gives the refusal text when the rate, channels or depth cannot be written,
    // and nothing when they can.
    return note(selector, { settings->description() },
        WaveFile::problem(settings->sampleRate(), settings->channels(), settings->bitDepth()));
}

// Transport and playhead.

void StandInModel::muvRemoteGetPlayStateWithCompletionHandler(std::function<void(std::int64_t)> reply)
{
    note("muvRemoteGetPlayStateWithCompletionHandler:", {});
    // The play state goes out as the raw integer the reply carries.
    reply(MUVXPC::rawValue(m_timeline.playState()));
}

void StandInModel::muvRemoteMovePlayheadTo(double seconds)
{
    if (noteTime("muvRemoteMovePlayheadTo:", seconds))
        m_timeline.movePlayheadTo(seconds);
}

void StandInModel::muvRemotePlayheadTimeWithCompletionHandler(std::function<void(double, std::int64_t)> reply)
{
    note("muvRemotePlayheadTimeWithCompletionHandler:", {});
    // Time and state come from one locked read, so a reply never pairs a time with a state from
    // another instant.
    auto [seconds, state] = m_timeline.playhead();
    reply(seconds, MUVXPC::rawValue(state));
}

void StandInModel::muvRemoteTimelineDurationWithCompletionHandler(std::function<void(double)> reply)
{
    note("muvRemoteTimelineDurationWithCompletionHandler:", {});
    reply(m_timeline.duration());
}

void StandInModel::muvRemoteTimelineFPSWithCompletionHandler(std::function<void(platform::CMTime)> reply)
{
    note("muvRemoteTimelineFPSWithCompletionHandler:", {});
    reply(m_timeline.frameDuration());
}

void StandInModel::muvRemotePlayAt(double seconds)
{
    if (!noteTime("muvRemotePlayAt:", seconds))
        return;
    // The panel sends the editor's absolute time; a time outside our timeline plays from where the
    // playhead is, which the panel has just set.
    double relative = seconds - m_configuration.sequenceStart;
    // Both ends are inclusive: a relative time equal to the duration is kept.
    if (relative < 0 || relative > m_timeline.duration()) {
        m_log->write(platform::LogType::info,
            "Play time " + decimalText(seconds) + " is outside the timeline; playing from the playhead");
        relative = m_timeline.playheadTime();
    }
    m_timeline.playAt(relative);
}

void StandInModel::muvRemoteStop()
{
    note("muvRemoteStop", {});
    m_timeline.stop();
}

void StandInModel::muvRemoteSeekToStart()
{
    note("muvRemoteSeekToStart", {});
    m_timeline.seekToStart();
}

void StandInModel::muvRemoteSeekToEnd()
{
    note("muvRemoteSeekToEnd", {});
    m_timeline.seekToEnd();
}

void StandInModel::muvRemoteStepBack()
{
    note("muvRemoteStepBack", {});
    m_timeline.stepBack();
}

void StandInModel::muvRemoteStepForward()
{
    note("muvRemoteStepForward", {});
    m_timeline.stepForward();
}

void StandInModel::muvRemoteSeekToPreviousMarker()
{
    note("muvRemoteSeekToPreviousMarker", {});
    m_timeline.seekToPreviousMarker();
}

void StandInModel::muvRemoteSeekToNextMarker()
{
    note("muvRemoteSeekToNextMarker", {});
    m_timeline.seekToNextMarker();
}

// Content and selection.

void StandInModel::muvRemoteShareDescriptionWithData(
    Data data, std::int64_t options, std::function<void(std::optional<Data>)> reply)
{
    const char* selector = "muvRemoteShareDescriptionWithData:options:completionHandler:";
    // The hook sees the size of every share, including those refused below.
    if (m_configuration.shareArrived)
        m_configuration.shareArrived(data.size());
    std::vector<std::string> arguments { dataDescription(data), std::to_string(options) };
    // An options value that is not a known mode gives nothing.
    auto mode = MUVXPC::importModeFromRawValue(options);
    if (!mode) {
        note(selector, std::move(arguments), "unknown import mode");
        return reply(errorEnvelope("Unknown import mode " + std::to_string(options)));
    }
    // The size is checked before any parsing, so an oversized document is never scanned.
    if (data.size() > maximumDocumentSize) {
        note(selector, std::move(arguments), "document too large");
        return reply(errorEnvelope("The shared document is too large"));
    }
    std::string root;
    try {
        // Only the root is looked at: a tree of a large document would cost several times its size.
        root = platform::XMLDocumentModel::rootElementName(
            std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    } catch (const platform::Error& error) {
        // The wrong file dropped: a person's mistake, which the panel tells them of, not a fault.
        note(selector, std::move(arguments), "not XML: " + error.localizedDescription(), platform::LogType::info);
        return reply(errorEnvelope("The shared data is not Final Cut Pro XML"));
    }
    // A well-formed document with another root is refused as well, logged as info.
    if (root != "fcpxml") {
        note(selector, std::move(arguments), "root element is \"" + root + "\", not \"fcpxml\"",
            platform::LogType::info);
        return reply(errorEnvelope("The shared data is not Final Cut Pro XML"));
    }
    // Only a share that passed every check is recorded as accepted and replaces the last shared
    // description.
    note(selector, std::move(arguments));
    // The size is taken first because `data` is moved into m_lastShared next.
    auto size = data.size();
    {
        std::lock_guard lock(m_mutex);
        m_lastShared = SharedDescription { std::move(data), *mode };
    }
    // On success the reply carries no error, only the import mode's name and the size in bytes.
    reply(MUVXPC::MUVRemoteResponse::create(
        std::nullopt, Properties { { "importMode", modeName(*mode) }, { "size", std::to_string(size) } }));
}

void StandInModel::muvRemoteCreateAudioFrom(std::string text, std::function<void(bool)> reply)
{
    std::optional<std::string> refusal;
    if (text.size() > maximumTextLength)
        refusal = "text too long";
    // Over-long text is refused, recorded and answered false.
    bool accepted = note("muvRemoteCreateAudioFrom:completionHandler:", { text }, std::move(refusal));
    // A search needs words to search for.
    reply(accepted && !trimmed(text).empty());
}

void StandInModel::muvRemoteCreateTriggerFrom(std::string text, std::function<void(bool)> reply)
{
    std::optional<std::string> refusal;
    if (text.size() > maximumTextLength)
        refusal = "text too long";
    bool accepted = note("muvRemoteCreateTriggerFrom:completionHandler:", { text }, std::move(refusal));
    // Unlike an audio request, only empty text is answered false here; whitespace alone counts.
    reply(accepted && !text.empty());
}

std::optional<Data> StandInModel::readFixture(const char* name) const
{
    auto path = m_configuration.fixturesFolder / name;
    try {
        // The read is capped at maximumDocumentSize. A failure to read is logged and answered with
        // nothing rather than thrown to the link.
        return platform::FileManager::defaultManager().contents(path.string(), maximumDocumentSize);
    } catch (const platform::Error& error) {
        m_log->write(
            platform::LogType::error, "Cannot read fixture " + path.string() + ": " + error.localizedDescription());
        return std::nullopt;
    }
}

void StandInModel::muvRemoteImportProjectWithCompletionHandler(std::function<void(std::optional<Data>)> reply)
{
    note("muvRemoteImportProjectWithCompletionHandler:", {});
    // The fixture is answered as stored, or with nothing when it cannot be read.
    reply(readFixture(projectFixture));
}

std::filesystem::path StandInModel::render(const MUVXPC::MUVRemoteExportSettings& settings, const std::string& stem)
{
    std::size_t number;
    {
        std::lock_guard lock(m_mutex);
        // The counter is shared by both stems and kept under the lock, so concurrent renders get
        // distinct files, for example "Bounce 1.wav" and then "Reconform 2.wav".
        number = ++m_renderCount;
    }
    auto path = m_outputFolder / (stem + " " + std::to_string(number) + ".wav");
    // The values have already passed WaveFile::problem in noteSettings before they are narrowed to
    // these widths.
    WaveFormat format { std::uint32_t(settings.sampleRate()), std::uint16_t(settings.channels()),
        std::uint16_t(settings.bitDepth()) };
    WaveFile::writeSineTone(path, format, m_configuration.renderSeconds);
    return path;
}

void StandInModel::muvRemoteImportReconformAudioWithExportSettings(
    Settings settings, std::function<void(std::optional<Data>)> reply)
{
    // This reply has no error channel: bad settings or a failure answer nothing, which the panel
    // takes as a failed request.
    if (!noteSettings("muvRemoteImportReconformAudioWithExportSettings:completionHandler:", settings))
        return reply(std::nullopt);
    // The fixture is read before rendering, so a missing fixture leaves no WAV file behind.
    auto fixture = readFixture(reconformFixture);
    if (!fixture)
        return reply(std::nullopt);
    try {
        auto audio = render(*settings, "Reconform");
        auto document = platform::XMLDocumentModel::parse(
            std::string_view(reinterpret_cast<const char*>(fixture->data()), fixture->size()));
        auto root = document.rootElement();
        // A document without a root element is answered with nothing, although the render already
        // ran.
        if (!root)
            return reply(std::nullopt);
        // Point the fixture's assets at the rendered file, in its format.
        for (auto& asset : root->elements("asset")) {
            // Every asset gets the requested rate and channel count. Every media-rep inside it
            // points at the same rendered file as a file URL.
            asset.setAttribute("audioRate", decimalText(settings->sampleRate()));
            asset.setAttribute("audioChannels", std::to_string(settings->channels()));
            for (auto& media : asset.elements("media-rep"))
                media.setAttribute("src", platform::Url::fileURLWithPath(audio.string()).absoluteString());
        }
        auto text = document.xmlString();
        // The reply is the rewritten document's text as bytes.
        reply(Data(text.begin(), text.end()));
    } catch (const platform::Error& error) {
        m_log->write(platform::LogType::error, "Reconform failed: " + error.localizedDescription());
        reply(std::nullopt);
    }
}

void StandInModel::muvRemoteBounceAudioWithExportSettings(
    Settings settings, std::function<void(std::optional<Data>)> reply)
{
    if (!noteSettings("muvRemoteBounceAudioWithExportSettings:completionHandler:", settings)) {
        // The problem is worked out again for the message. When none is found, "unknown" stands in
        // its place.
        auto problem = settings ? WaveFile::problem(settings->sampleRate(), settings->channels(), settings->bitDepth())
                                : std::optional<std::string>("no export settings");
        return reply(errorEnvelope("Invalid export settings: " + problem.value_or("unknown")));
    }
    try {
        auto path = render(*settings, "Bounce");
        auto bookmark = platform::Bookmark::create(platform::Url::fileURLWithPath(path.string()));
        // The bounce covers the selection when there is one, else the whole timeline.
        double start = 0, end = m_timeline.duration();
        auto in = m_timeline.inPoint();
        auto out = m_timeline.outPoint();
        // For example, in 10 and out 20 bounce 10–20. In 20 and out 10, or only one point set,
        // bounce the whole timeline from 0.
        if (in && out && *in < *out)
            start = *in, end = *out;
        // The bookmark to the rendered file travels Base64-encoded, beside the start and end times
        // as decimal text.
        reply(MUVXPC::MUVRemoteResponse::create(std::nullopt,
            Properties { { "bookmarkData", platform::Base64::encode(bookmark) }, { "startTime", decimalText(start) },
                { "endTime", decimalText(end) } }));
    } catch (const platform::Error& error) {
        m_log->write(platform::LogType::error, "Bounce failed: " + error.localizedDescription());
        reply(errorEnvelope("Bounce failed: " + error.localizedDescription()));
    }
}

void StandInModel::muvRemoteReplaceSelectedRegionsWithCompletionHandler(std::function<void()> reply)
{
    note("muvRemoteReplaceSelectedRegionsWithCompletionHandler:", {});
    // The count of replaced regions is not used; the reply is sent even when there is no selection
    // and nothing changes.
    m_timeline.replaceSelectedRegions();
    reply();
}

void StandInModel::muvRemoteSetInPointAt(double seconds)
{
    // Only finite times reach the timeline, which keeps them within its length.
    if (noteTime("muvRemoteSetInPointAt:", seconds))
        m_timeline.setInPoint(seconds);
}

void StandInModel::muvRemoteSetOutPointAt(double seconds)
{
    if (noteTime("muvRemoteSetOutPointAt:", seconds))
        m_timeline.setOutPoint(seconds);
}

void StandInModel::muvRemoteClearSelection()
{
    note("muvRemoteClearSelection", {});
    m_timeline.clearSelection();
}

void StandInModel::muvRemoteRequestTimelineSummaryWithCompletionHandler(std::function<void(std::optional<Data>)> reply)
{
    note("muvRemoteRequestTimelineSummaryWithCompletionHandler:", {});
    // The reply is the summary XML's text as bytes and is never empty.
    auto text = m_timeline.summaryXML();
    reply(Data(text.begin(), text.end()));
}

} // namespace MainApplicationStandIn
