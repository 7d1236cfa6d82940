#pragma once

#include "MainApplicationStandIn/CallRecord.hpp"
#include "MainApplicationStandIn/DeferredLog.hpp"
#include "MainApplicationStandIn/SimulatedTimeline.hpp"

#include "MUVXPC/MUVRemoteModel.hpp"

#include "Platform/Media/CMTime.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace MainApplicationStandIn {

// How the stand-in's timeline and files are set up.
struct StandInConfiguration {
    double duration = 300;
    platform::CMTime frameDuration = platform::CMTime::make(1001, 30000);
    std::size_t regionCount = 8;
    // Where the panel's editor sequence starts: play requests carry absolute editor times.
    double sequenceStart = 0;
    // Holds "Project.fcpxml" and "Reconform.fcpxml".
    std::filesystem::path fixturesFolder;
    // Where rendered files go; nothing: a temporary folder removed with the model.
    std::optional<std::filesystem::path> outputFolder;
    // Length of every rendered file.
    double renderSeconds = 0.4;
    SimulatedTimeline::Clock clock;
    // Longest wait, in seconds, before an accepted call's log entry is written.
    double logDelay = DeferredLog::defaultDelay;
    // Whether the playhead requests and moves that sync sends many times a second are logged too.
    bool logSyncCalls = true;
    // Called with the size of each share call's document as it reaches the model, before the model
    // checks it: lets a measure tell the link's part from the check's. On the link's queue.
    std::function<void(std::size_t bytes)> shareArrived;
};

// The main application's side of the remote protocol over a simulated timeline. Every call is
// checked and recorded, in the order received, before it acts; every reply callback is called once.
// Calls arrive on the link's queue; the record and the timeline may be read from any thread.
class StandInModel final : public MUVXPC::MUVRemoteModel {
public:
    static constexpr const char* projectFixture = "Project.fcpxml";
    static constexpr const char* reconformFixture = "Reconform.fcpxml";
    // Largest fixture or shared document taken.
    static constexpr std::size_t maximumDocumentSize = 256u * 1024 * 1024;
    // Longest text taken by the create calls.
    static constexpr std::size_t maximumTextLength = 4096;

    // Throws platform::Error when the output folder cannot be made.
    explicit StandInModel(StandInConfiguration configuration);
    ~StandInModel() override;

    SimulatedTimeline& timeline() { return m_timeline; }
    CallRecord& record() { return m_record; }
    // The stand-in's log ("com.muvola.MUV", "StandIn"): each accepted call is posted to it, everything
    // else is written at once after what waits.
    DeferredLog& log() { return *m_log; }
    const std::filesystem::path& outputFolder() const { return m_outputFolder; }
    // Removes the temporary output folder with what was rendered into it (a folder given in the
    // configuration stays). The link may hold the model after the program ends, so the program
    // calls this rather than waiting for the model to go.
    void removeTemporaryFiles();
    double sequenceStart() const { return m_configuration.sequenceStart; }

    // The document and import mode of the latest accepted share call.
    struct SharedDescription {
        platform::Data data;
        MUVXPC::DescriptionImportMode mode;
    };
    std::optional<SharedDescription> lastSharedDescription() const;

    void muvRemoteGetPlayStateWithCompletionHandler(std::function<void(std::int64_t)> reply) override;
    void muvRemoteMovePlayheadTo(double seconds) override;
    void muvRemotePlayheadTimeWithCompletionHandler(std::function<void(double, std::int64_t)> reply) override;
    void muvRemoteTimelineDurationWithCompletionHandler(std::function<void(double)> reply) override;
    void muvRemoteTimelineFPSWithCompletionHandler(std::function<void(platform::CMTime)> reply) override;
    void muvRemotePlayAt(double seconds) override;
    void muvRemoteStop() override;
    void muvRemoteSeekToStart() override;
    void muvRemoteSeekToEnd() override;
    void muvRemoteStepBack() override;
    void muvRemoteStepForward() override;
    void muvRemoteSeekToPreviousMarker() override;
    void muvRemoteSeekToNextMarker() override;
    void muvRemoteShareDescriptionWithData(
        Data data, std::int64_t options, std::function<void(std::optional<Data>)> reply) override;
    void muvRemoteCreateAudioFrom(std::string text, std::function<void(bool)> reply) override;
    void muvRemoteCreateTriggerFrom(std::string text, std::function<void(bool)> reply) override;
    void muvRemoteImportProjectWithCompletionHandler(std::function<void(std::optional<Data>)> reply) override;
    void muvRemoteImportReconformAudioWithExportSettings(
        Settings settings, std::function<void(std::optional<Data>)> reply) override;
    void muvRemoteBounceAudioWithExportSettings(
        Settings settings, std::function<void(std::optional<Data>)> reply) override;
    void muvRemoteReplaceSelectedRegionsWithCompletionHandler(std::function<void()> reply) override;
    void muvRemoteSetInPointAt(double seconds) override;
    void muvRemoteSetOutPointAt(double seconds) override;
    void muvRemoteClearSelection() override;
    void muvRemoteRequestTimelineSummaryWithCompletionHandler(std::function<void(std::optional<Data>)> reply) override;

private:
    // Records the call and logs it (an accepted call off the answering path); false when `refusal` is set.
    // A refusal is logged at `refusalType`: an error (a peer's call it should not have made) unless said.
    bool note(const char* selector, std::vector<std::string> arguments, std::optional<std::string> refusal = {},
        platform::LogType refusalType = platform::LogType::error);
    // Records a call with one time argument, refusing a time that is not finite.
    bool noteTime(const char* selector, double seconds);
    bool noteSettings(const char* selector, const Settings& settings);
    // Renders a tone with the settings into the output folder; gives its path.
    std::filesystem::path render(const MUVXPC::MUVRemoteExportSettings& settings, const std::string& stem);
    std::optional<Data> readFixture(const char* name) const;

    StandInConfiguration m_configuration;
    SimulatedTimeline m_timeline;
    CallRecord m_record;
    std::shared_ptr<DeferredLog> m_log;
    std::filesystem::path m_outputFolder;
    bool m_ownsOutputFolder = false;
    mutable std::mutex m_mutex;
    std::optional<SharedDescription> m_lastShared;
    std::size_t m_renderCount = 0;
};

} // namespace MainApplicationStandIn
