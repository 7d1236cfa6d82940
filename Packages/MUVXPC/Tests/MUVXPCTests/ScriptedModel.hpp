/*
 * Stands in for the remote model in service tests. Each call the panel can make is answered at
 * once, either with a fixed value or with one derived from its input, except trigger creation from
 * "hold", which is never answered. One-way commands append a line to a text record under a mutex.
 * The timeline summary replies with that record as bytes, so a case can read, even from another
 * process, which commands arrived and in what order.
 */
#pragma once

#include "MUVXPC/MUVRemoteModel.hpp"
#include "MUVXPC/MUVRemoteResponse.hpp"

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace muvxpctest {

using namespace MUVXPC;
using platform::Data;

// A main application stand-in small enough for tests: fixed answers, one-way calls recorded in order.
// The timeline summary answers with the record, so a peer in another process can be checked.
class ScriptedModel : public MUVRemoteModel {
public:
    // The import reply's length in bytes: 24 × 1024 × 1024 = 25,165,824. It is public, so a case
    // can compare a received payload against it.
    static constexpr std::size_t importSize = 24u * 1024 * 1024;

    // Returns a copy of the record taken under the lock, so it can be read while other threads are
    // still noting calls.
    std::string record()
    {
        std::lock_guard lock(m_mutex);
        return m_record.str();
    }

    void muvRemoteGetPlayStateWithCompletionHandler(std::function<void(std::int64_t)> reply) override { reply(1); }
    // std::to_string prints a double with six decimals, so moving to 2 records the line "move
    // 2.000000".
    void muvRemoteMovePlayheadTo(double seconds) override { note("move " + std::to_string(seconds)); }
    void muvRemotePlayheadTimeWithCompletionHandler(std::function<void(double, std::int64_t)> reply) override
    {
        reply(12.5, 2);
    }
    void muvRemoteTimelineDurationWithCompletionHandler(std::function<void(double)> reply) override { reply(300); }
    void muvRemoteTimelineFPSWithCompletionHandler(std::function<void(platform::CMTime)> reply) override
    {
        reply({ 1001, 30000, 1, 0 });
    }
    void muvRemotePlayAt(double seconds) override { note("play " + std::to_string(seconds)); }
    void muvRemoteStop() override { note("stop"); }
    void muvRemoteSeekToStart() override { note("start"); }
    void muvRemoteSeekToEnd() override { note("end"); }
    void muvRemoteStepBack() override { note("back"); }
    void muvRemoteStepForward() override { note("forward"); }
    void muvRemoteSeekToPreviousMarker() override { note("previous"); }
    void muvRemoteSeekToNextMarker() override { note("next"); }
    void muvRemoteShareDescriptionWithData(
        Data data, std::int64_t options, std::function<void(std::optional<Data>)> reply) override
    {
        // The properties carry the input's byte count and options as decimal strings; for example,
        // 3 bytes with options 4 give "3" and "4".
        reply(MUVRemoteResponse::create(std::nullopt,
            MUVRemoteResponse::Properties {
                { "size", std::to_string(data.size()) }, { "options", std::to_string(options) } }));
    }
    void muvRemoteCreateAudioFrom(std::string text, std::function<void(bool)> reply) override
    {
        // Only the exact text "drums" succeeds; any other text, the empty one included, answers
        // false.
        reply(text == "drums");
    }
    void muvRemoteCreateTriggerFrom(std::string text, std::function<void(bool)> reply) override
    {
        // "hold" leaves the call pending: the reply is kept in m_held and never run. Any other
        // non-empty text answers true, and empty text answers false.
        if (text == "hold") {
            std::lock_guard lock(m_mutex);
            m_held.push_back(std::move(reply)); // never answered
            return;
        }
        reply(!text.empty());
    }
    void muvRemoteImportProjectWithCompletionHandler(std::function<void(std::optional<Data>)> reply) override
    {
        reply(Data(importSize, 'x'));
    }
    void muvRemoteImportReconformAudioWithExportSettings(
        Settings settings, std::function<void(std::optional<Data>)> reply) override
    {
        auto text = settings->description();
        reply(Data(text.begin(), text.end()));
    }
    void muvRemoteBounceAudioWithExportSettings(
        Settings settings, std::function<void(std::optional<Data>)> reply) override
    {
        // endTime reports the settings' channel count, so a case can see that the settings crossed
        // the link.
        reply(MUVRemoteResponse::create(std::nullopt,
            MUVRemoteResponse::Properties { { "bookmarkData", "Ym9va21hcms=" }, { "startTime", "1.5" },
                { "endTime", std::to_string(settings->channels()) } }));
    }
    void muvRemoteReplaceSelectedRegionsWithCompletionHandler(std::function<void()> reply) override { reply(); }
    void muvRemoteSetInPointAt(double seconds) override { note("in " + std::to_string(seconds)); }
    void muvRemoteSetOutPointAt(double seconds) override { note("out " + std::to_string(seconds)); }
    void muvRemoteClearSelection() override { note("clear"); }
    void muvRemoteRequestTimelineSummaryWithCompletionHandler(std::function<void(std::optional<Data>)> reply) override
    {
        // record() releases the lock before reply runs, so the reply never runs while the mutex is
        // held.
        auto text = record();
        reply(Data(text.begin(), text.end()));
    }

private:
    // Lines end with a newline and are appended in call order under the same mutex that record()
    // and the held replies use.
    void note(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        m_record << line << '\n';
    }
    std::mutex m_mutex;
    std::ostringstream m_record;
    std::vector<std::function<void(bool)>> m_held;
};

} // namespace muvxpctest
