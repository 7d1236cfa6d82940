#pragma once

#include "MUVXPC/MUVRemoteAction.hpp"
#include "MUVXPC/MUVRemoteExportSettings.hpp"
#include "MUVXPC/MUVRemoteTransport.hpp"

#include "Platform/Foundation/Value.hpp"
#include "Platform/XPC/XPCConnection.hpp"
#include "Platform/XPC/XPCInterface.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace MUVXPC {

// The play state of the main application's transport, as a reply carries it.
enum class MUVRemotePlayState : std::int64_t { stopped = 0, playing = 1, scrubbing = 2 };
std::int64_t rawValue(MUVRemotePlayState state);
std::optional<MUVRemotePlayState> playStateFromRawValue(std::int64_t rawValue);

// How the main application takes shared material (the options of the share call). 2 names no mode.
enum class DescriptionImportMode : std::int64_t { allData = 0, onlySettings = 1, reconformData = 3 };
std::int64_t rawValue(DescriptionImportMode mode);
std::optional<DescriptionImportMode> importModeFromRawValue(std::int64_t rawValue);

// Everything that crosses the link between the extension and the main application: the transport and
// playhead calls, then the content and selection calls; nothing of its own. The main application
// implements it; the extension calls it through a proxy.
class MUVRemoteModel : public MUVRemoteTransport, public MUVRemoteAction {
public:
    ~MUVRemoteModel() override = default;
};

// The protocol's table of selectors, shared by both sides ("MUVRemoteModel").
std::shared_ptr<const platform::XPCInterface> MUVRemoteModelInterface();

// Calls the peer's exported MUVRemoteModel through a connection.
class MUVRemoteModelProxy final : public MUVRemoteModel {
public:
    explicit MUVRemoteModelProxy(std::shared_ptr<platform::XPCProxy> proxy)
        : m_proxy(std::move(proxy))
    {
    }

    void muvRemoteGetPlayStateWithCompletionHandler(std::function<void(std::int64_t)> reply) override;
    void muvRemoteMovePlayheadTo(double seconds) override;
    void muvRemotePlayheadTimeWithCompletionHandler(std::function<void(double, std::int64_t)> reply) override;
    void muvRemoteTimelineDurationWithCompletionHandler(std::function<void(double)> reply) override;
    void muvRemoteTimelineFPSWithCompletionHandler(std::function<void(platform::CMTime)> reply) override;
    // The give-up forms of the calls whose reply carries no value that could say it failed, for a
    // sender that must hear when the link gives one up (XPCProxy::send): `givenUp` then runs in place
    // of `reply`, once, on the connection's queue. Each is named for what it asks and hands back its
    // call, which the sender may give up in turn by forgetting it, and the link with it. With
    // `waitSeconds`, the calling thread waits that long at most for the reply and runs it itself
    // (XPCProxy::sendAndWait).
    platform::XPCPendingCall askPlayheadTime(std::function<void(double, std::int64_t)> reply,
        std::function<void()> givenUp, std::optional<double> waitSeconds = std::nullopt);
    platform::XPCPendingCall replaceSelectedRegions(std::function<void()> reply, std::function<void()> givenUp);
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
    void muvRemoteShareDescriptionWithSharedData(std::shared_ptr<const Data> data, std::int64_t options,
        std::function<void(std::optional<Data>)> reply) override;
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
    std::shared_ptr<platform::XPCProxy> m_proxy;
};

// Exports a MUVRemoteModel on a connection: turns checked calls into calls of the model.
class MUVRemoteModelExportedObject final : public platform::XPCExportedObject {
public:
    explicit MUVRemoteModelExportedObject(std::shared_ptr<MUVRemoteModel> model)
        : m_model(std::move(model))
    {
    }
    void handleCall(const platform::XPCMethod& method, std::vector<platform::XPCArgumentValue> arguments,
        platform::XPCReply reply) override;

private:
    std::shared_ptr<MUVRemoteModel> m_model;
};

} // namespace MUVXPC
