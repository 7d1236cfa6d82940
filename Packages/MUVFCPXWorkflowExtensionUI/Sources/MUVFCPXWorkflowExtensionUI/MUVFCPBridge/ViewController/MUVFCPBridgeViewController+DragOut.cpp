// Drag-out requests of the three tiles: each asks the main application for an item, and its reply
// becomes the tile's payload (FCPXML text, or the bounced file's URL).
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragOutReplies.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"

#include "MUVXPC/MUVRemoteModel.hpp"
#include "MUVXPC/ServiceHost.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/MainQueueReleased.hpp"

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;
using Remote = MUVXPC::MUVRemoteModelProxy;

namespace {

    // Hands an import reply's text to its tile on the main thread; a reply without text returns
    // the tile to idle rather than leaving it loading.
    void applyImportReply(const std::shared_ptr<MUVFCPBridgeViewController>& self,
        std::shared_ptr<DragOutActionView> MUVFCPBridgeViewController::*tile, std::optional<std::string> text)
    {
        // A strong hold: the tile is filled even if the panel has been closed meanwhile. One
        // function serves both import tiles through the member pointer.
        DispatchQueue::main()->async([self, tile, text = std::move(text)] {
            if (auto view = (*self).*tile)
                view->controller()->setData(text);
            // Only an import that brought text refreshes the timeline; a failed one leaves it as
            // it was.
            if (text)
                self->requestRemoteTimelineUpdates();
        });
    }

} // namespace

void MUVFCPBridgeViewController::importProject()
{
    if (!clientConnected())
        return;
    // The frame rate is queued ahead of the import on the same link, so the sync timer can follow
    // the main application's rate before the tile gets its FCPXML.
    requestRemoteFrameRate();
    // The request holds the panel until its reply has run and lets go of it on the main thread;
    // the reply arrives on the link's thread and is handed to the main thread further on.
    m_playheadSync->send([self = MainQueueReleased(self())](Remote& remote) {
        remote.muvRemoteImportProjectWithCompletionHandler(
            [self](std::optional<Data> data) { self->importAudioFromContainer(data); });
    });
}

void MUVFCPBridgeViewController::importReconform()
{
    if (!clientConnected())
        return;
    requestRemoteFrameRate();
    // The export settings are read now, on the calling thread, so the request carries the settings
    // in force at the click.
    m_playheadSync->send([self = MainQueueReleased(self()), settings = audioSettings()](Remote& remote) {
        remote.muvRemoteImportReconformAudioWithExportSettings(
            settings, [self](std::optional<Data> data) { self->importReconformAudioFromContainer(data); });
    });
}

void MUVFCPBridgeViewController::bounce()
{
    if (!clientConnected())
        return;
    requestRemoteFrameRate();
    m_playheadSync->send([self = MainQueueReleased(self()), settings = audioSettings()](Remote& remote) {
        remote.muvRemoteBounceAudioWithExportSettings(
            settings, [self](std::optional<Data> data) { self->bounceAudioFromContainer(data); });
    });
}

void MUVFCPBridgeViewController::importAudioFromContainer(const std::optional<Data>& data)
{
    applyImportReply(self(), &MUVFCPBridgeViewController::importProjectView, fcpxmlText(data));
}

void MUVFCPBridgeViewController::importReconformAudioFromContainer(const std::optional<Data>& data)
{
    applyImportReply(self(), &MUVFCPBridgeViewController::reconformProjectView, fcpxmlText(data));
}

void MUVFCPBridgeViewController::bounceAudioFromContainer(const std::optional<Data>& data)
{
    // Decoding runs on the link's thread; only the decoded reply is carried to the main thread.
    auto reply = decodeBounceReply(data);
    DispatchQueue::main()->async([self = self(), reply = std::move(reply)] {
        // An undecodable or missing reply returns the tile to idle and changes neither the loop
        // nor the timeline.
        if (!reply) {
            if (self->bounceProjectView)
                self->bounceProjectView->controller()->setData(std::nullopt);
            return;
        }
        if (self->bounceProjectView)
            self->bounceProjectView->controller()->setData(reply->fileURL);
        if (self->timelineScrubberView) {
            // Each loop edge moves only if the reply gives it: a reply with a start time alone
            // moves the loop's start and keeps its end.
            if (reply->startTime)
                self->timelineScrubberView->setLoopStart(*reply->startTime);
            if (reply->endTime)
                self->timelineScrubberView->setLoopEnd(*reply->endTime);
        }
        self->requestRemoteTimelineUpdates();
    });
}

} // namespace MUVFCPXWorkflowExtensionUI
