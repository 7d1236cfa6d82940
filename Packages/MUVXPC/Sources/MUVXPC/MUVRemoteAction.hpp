#pragma once

#include "MUVXPC/MUVRemoteExportSettings.hpp"

#include "Platform/Foundation/Value.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace MUVXPC {

// The content and selection half of the link to the main application: shared material, searches,
// drag-out material, the selection and the timeline summary. Replies as for MUVRemoteTransport.
class MUVRemoteAction {
public:
    using Data = platform::Data;
    using Settings = std::shared_ptr<MUVRemoteExportSettings>;

    virtual ~MUVRemoteAction() = default;

    virtual void muvRemoteShareDescriptionWithData(
        Data data, std::int64_t options, std::function<void(std::optional<Data> envelope)> reply)
        = 0;
    // The same call with bytes the caller keeps: a proxy sends them from the caller's buffer, anything
    // else takes a copy.
    virtual void muvRemoteShareDescriptionWithSharedData(
        std::shared_ptr<const Data> data, std::int64_t options, std::function<void(std::optional<Data> envelope)> reply)
    {
        muvRemoteShareDescriptionWithData(*data, options, std::move(reply));
    }
    virtual void muvRemoteCreateAudioFrom(std::string text, std::function<void(bool created)> reply) = 0;
    virtual void muvRemoteCreateTriggerFrom(std::string text, std::function<void(bool created)> reply) = 0;
    virtual void muvRemoteImportProjectWithCompletionHandler(std::function<void(std::optional<Data> fcpxml)> reply) = 0;
    virtual void muvRemoteImportReconformAudioWithExportSettings(
        Settings settings, std::function<void(std::optional<Data> fcpxml)> reply)
        = 0;
    virtual void muvRemoteBounceAudioWithExportSettings(
        Settings settings, std::function<void(std::optional<Data> envelope)> reply)
        = 0;
    virtual void muvRemoteReplaceSelectedRegionsWithCompletionHandler(std::function<void()> reply) = 0;
    virtual void muvRemoteSetInPointAt(double seconds) = 0;
    virtual void muvRemoteSetOutPointAt(double seconds) = 0;
    virtual void muvRemoteClearSelection() = 0;
    virtual void muvRemoteRequestTimelineSummaryWithCompletionHandler(
        std::function<void(std::optional<Data> summary)> reply)
        = 0;
};

} // namespace MUVXPC
