// Transport, selection, search and trigger controls: one-way commands to the main application, with
// the panel's own state following at once whether or not it answers.
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/TriggerKeys.hpp"

#include "MUVInterchange/IAC/MUVURLCommand.hpp"
#include "MUVXPC/MUVRemoteModel.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/MainQueueReleased.hpp"
#include "Platform/Foundation/Workspace.hpp"

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;
namespace Log = QRVKUtils::Log;
using Remote = MUVXPC::MUVRemoteModelProxy;

void MUVFCPBridgeViewController::handleMUVRemoteStatusButton(const std::shared_ptr<ActionSender>&)
{
    const auto& url = MUVInterchange::MUVURLCommand::Preset::openfinalCutProExtension();
    // A button that does nothing a person can see says why: no program here opens MUV's address.
    // Nothing failed that should not have (MUV may not be installed): an info line beside the status.
    auto failed = [weak = weakSelf(), url] {
        Log::default_("No program opens", url);
        if (auto self = weak.lock())
            self->showStatusMessage(cannotOpenMUVStatus, "No program here opens " + url.absoluteString() + ".");
    };
    const bool started = Workspace::open(url, [failed](bool opened) {
        if (!opened)
            DispatchQueue::main()->async(failed);
    });
    if (!started)
        failed();
}

void MUVFCPBridgeViewController::handlePlayButton(const std::shared_ptr<ActionSender>& sender)
{
    auto window = isViewLoaded() ? view()->window() : nullptr;
    if (auto responder = senderAs<Responder>(sender); responder && window)
        window->makeFirstResponder(responder);
    auto control = senderAs<Control>(sender);
    playOrStop(control && control->state() == ControlStateValue::on);
}

void MUVFCPBridgeViewController::playOrStop(bool playing)
{
    if (playButton)
        playButton->setState(playing ? ControlStateValue::on : ControlStateValue::off);
    // With sync on, the main application first hears where the host's playhead is, then plays from
    // there or stops: one block on the sync queue, reading the host's playhead once.
    m_playheadSync->playOrStop(playing);
}

void MUVFCPBridgeViewController::sendTransportCommand(const std::function<void(Remote&)>& command)
{
    // The command, then with sync on the request for where it took the main application: one block.
    m_playheadSync->sendTransportCommand(command);
    if (playButton)
        playButton->setState(ControlStateValue::off);
}

void MUVFCPBridgeViewController::seekToStart(const std::shared_ptr<ActionSender>&)
{
    sendTransportCommand([](Remote& remote) { remote.muvRemoteSeekToStart(); });
}

void MUVFCPBridgeViewController::seekToEnd(const std::shared_ptr<ActionSender>&)
{
    sendTransportCommand([](Remote& remote) { remote.muvRemoteSeekToEnd(); });
}

void MUVFCPBridgeViewController::seekToPreviousMarker(const std::shared_ptr<ActionSender>&)
{
    sendTransportCommand([](Remote& remote) { remote.muvRemoteSeekToPreviousMarker(); });
}

void MUVFCPBridgeViewController::seekToNextMarker(const std::shared_ptr<ActionSender>&)
{
    sendTransportCommand([](Remote& remote) { remote.muvRemoteSeekToNextMarker(); });
}

void MUVFCPBridgeViewController::stepBack(const std::shared_ptr<ActionSender>&)
{
    sendTransportCommand([](Remote& remote) { remote.muvRemoteStepBack(); });
}

void MUVFCPBridgeViewController::stepForward(const std::shared_ptr<ActionSender>&)
{
    sendTransportCommand([](Remote& remote) { remote.muvRemoteStepForward(); });
}

void MUVFCPBridgeViewController::handleTimelineSync(const std::shared_ptr<ActionSender>& sender)
{
    auto control = senderAs<Control>(sender);
    setTimelineSync(control && control->state() == ControlStateValue::on);
    // Kept at once: a crash later must not take the person's choice with it.
    savePreferences();
}

void MUVFCPBridgeViewController::replaceSelectedRegions()
{
    // The request keeps the panel until its reply, and lets go of it on the main thread. The reply, or
    // the link giving the request up, turns the button off: lit, it says MUV is still at it.
    m_playheadSync->send([self = MainQueueReleased(self())](Remote& remote) {
        auto done = [self] {
            DispatchQueue::main()->async([self] {
                if (self->replaceButton)
                    self->replaceButton->setState(ControlStateValue::off);
            });
        };
        remote.replaceSelectedRegions(done, done);
    });
}

void MUVFCPBridgeViewController::handleReplaceButton(const std::shared_ptr<ActionSender>&)
{
    replaceSelectedRegions();
}

void MUVFCPBridgeViewController::setInPoint()
{
    if (!timelineScrubberView)
        return;
    const double time = timelineScrubberView->time();
    m_playheadSync->send([time](Remote& remote) { remote.muvRemoteSetInPointAt(time); });
    timelineScrubberView->setLoopStart(time);
}

void MUVFCPBridgeViewController::setOutPoint()
{
    if (!timelineScrubberView)
        return;
    const double time = timelineScrubberView->time();
    m_playheadSync->send([time](Remote& remote) { remote.muvRemoteSetOutPointAt(time); });
    timelineScrubberView->setLoopEnd(time);
}

void MUVFCPBridgeViewController::clearSelection()
{
    m_playheadSync->send([](Remote& remote) { remote.muvRemoteClearSelection(); });
    if (timelineScrubberView)
        timelineScrubberView->clearSelection();
    requestRemoteTimelineUpdates();
}

void MUVFCPBridgeViewController::handleSelectionButton(const std::shared_ptr<ActionSender>& sender)
{
    auto button = senderAs<Control>(sender);
    if (!button)
        return;
    if (button == inPointButton)
        setInPoint();
    else if (button == outPointButton)
        setOutPoint();
    else if (button == clearSelectionButton)
        clearSelection();
}

void MUVFCPBridgeViewController::handleTimelineReloadButton(const std::shared_ptr<ActionSender>&)
{
    requestRemoteTimelineUpdates();
}

void MUVFCPBridgeViewController::sendRemoteSearch(const std::string& string)
{
    m_playheadSync->send([string](Remote& remote) {
        remote.muvRemoteCreateAudioFrom(string,
            [](bool created) { Log::debug(std::string("Response: Created audio: ") + (created ? "true" : "false")); });
    });
}

void MUVFCPBridgeViewController::leftPressSeen(const Event& event)
{
    auto root = isViewLoaded() ? view() : nullptr;
    auto window = root ? root->window() : nullptr;
    if (!window || event.window() != window || !window->contentView())
        return;
    auto hit = window->contentView()->hitTest(event.locationInWindow());
    // The play button's own click gives it the keyboard; the background's click is the root view's.
    if (!hit || !hit->isDescendantOf(root.get()) || hit == root || hit == playButton || hit->takesKeyboardOnClick())
        return;
    if (searchActionView && hit->isDescendantOf(searchActionView.get()))
        return;
    makePlayButtonFirstResponder(KeyboardTaking::always);
}

void MUVFCPBridgeViewController::keyDown(const Event& event)
{
    auto search = searchActionView ? searchActionView->controller() : nullptr;
    const bool triggerMode = search && search->triggerMode();
    const std::string& typed = event.characters();
    // A panel waiting for MUV takes no keys; chords are shortcuts, not typing. A stray letter typed
    // while a button has the keyboard makes no trigger in the person's session: only the keys that
    // stand for an action are taken, as an editor's single-key shortcuts are.
    const bool actionKey = triggerMode && triggerAction(typed) != TriggerAction::createTrigger;
    if (!m_isEnabled || event.isShortcutChord() || !(typed == " " || actionKey)) {
        FCPExtensionViewController::keyDown(event);
        return;
    }
    // A held blank plays or stops once, as the play button's Space does.
    if (typed == " " && event.isARepeat())
        return;
    if (triggerMode)
        actionTrigger(*search, typed);
    else if (playButton)
        playOrStop(playButton->state() != ControlStateValue::on);
}

void MUVFCPBridgeViewController::actionTrigger(SearchActionViewController&, const std::string& string)
{
    switch (triggerAction(string)) {
    case TriggerAction::togglePlay:
        // As the play button's click, but the keyboard stays in the field: the trigger keys typed next
        // go where the person typed this one.
        if (playButton)
            playOrStop(playButton->state() != ControlStateValue::on);
        return;
    case TriggerAction::stepBack:
        sendTransportCommand([](Remote& remote) { remote.muvRemoteStepBack(); });
        return;
    case TriggerAction::stepForward:
        sendTransportCommand([](Remote& remote) { remote.muvRemoteStepForward(); });
        return;
    case TriggerAction::replace:
        replaceSelectedRegions();
        return;
    case TriggerAction::inPoint:
        setInPoint();
        return;
    case TriggerAction::outPoint:
        setOutPoint();
        return;
    case TriggerAction::clearSelection:
        clearSelection();
        return;
    case TriggerAction::createTrigger:
        break;
    }
    m_playheadSync->send([text = trimmingBlanksAndLineBreaks(string)](Remote& remote) {
        remote.muvRemoteCreateTriggerFrom(text, [](bool created) {
            Log::debug(std::string("Response: Created triggers: ") + (created ? "true" : "false"));
        });
    });
}

} // namespace MUVFCPXWorkflowExtensionUI
