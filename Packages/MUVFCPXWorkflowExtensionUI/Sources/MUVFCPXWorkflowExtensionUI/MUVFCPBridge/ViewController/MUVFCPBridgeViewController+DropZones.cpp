// The root view's events: the window moves that start and end the panel, and the drags that show the
// drop zones, light the one under the pointer and send a drop to the main application.
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragInView.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DropZones.hpp"

#include "MUVIcon/Action.hpp"
#include "MUVUtils/Extensions/AppKit/PasteboardExtensions.hpp"
#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "MUVXPC/MUVRemoteModel.hpp"
#include "MUVXPC/MUVRemoteResponse.hpp"
#include "QRVKUtils/Logging/Log.hpp"
#include "VURIV/Views/DragTarget/DragOutView.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"
#include "VURIV/Views/StatusMessage/InformationView.hpp"

#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/AppKit/PasteboardItem.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <algorithm>

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;
using Kind = VURIV::DragTargetEvent::Kind;
namespace Log = QRVKUtils::Log;

namespace {

    // Every zone goes dark: a new drag or a finished drop starts from no lit zone.
    void clearActiveZones(const MUVFCPBridgeViewController& panel)
    {
        for (const auto& zone :
            { panel.dragInSendAllView, panel.dragInSendOnlySettingsView, panel.dragInSendReconformView })
            if (zone)
                zone->setActive(false);
    }

    constexpr const char* readingDropStatus = "Reading the dropped XML…";

    // What the panel says when a drop cannot be sent, with the reason.
    std::string refusalText(PasteboardReadFailure failure)
    {
        switch (failure) {
        case PasteboardReadFailure::tooLarge: {
            // How large a drop may be, rounded down so that a drop of the size said is taken.
            const auto tenths = maximumDropSize * 10 / (1024 * 1024);
            return "The dropped XML is too large (at most " + std::to_string(tenths / 10) + "."
                + std::to_string(tenths % 10) + " MiB)";
        }
        case PasteboardReadFailure::stalled:
            return "The XML source stopped sending";
        case PasteboardReadFailure::sourceGone:
            return "The XML source went away";
        case PasteboardReadFailure::refused:
            return "The XML source refused the drop";
        case PasteboardReadFailure::unreadable:
        case PasteboardReadFailure::cancelled:
            break;
        }
        return "Could not read the dropped XML";
    }

    bool offersEditorXML(const Pasteboard& pasteboard)
    {
        const auto types = pasteboard.types();
        return std::any_of(MUVUtils::PasteboardTypes::finalCutTypes().begin(),
            MUVUtils::PasteboardTypes::finalCutTypes().end(),
            [&](const PasteboardType& type) { return std::find(types.begin(), types.end(), type) != types.end(); });
    }

    std::string describe(const MUVXPC::MUVRemoteResponse::Properties& properties)
    {
        std::string text = "[";
        for (const auto& [key, value] : properties) {
            if (text.size() > 1)
                text += ", ";
            text += "\"" + key + "\": \"" + value + "\"";
        }
        return text + "]";
    }

} // namespace

void MUVFCPBridgeViewController::setupDragTarget()
{
    if (auto target = dragTarget()) {
        std::weak_ptr<MUVFCPBridgeViewController> weak = weakSelf();
        target->setEventHandler([weak](const VURIV::DragTargetEvent& event) {
            auto self = weak.lock();
            return self && self->handleDragTargetEvent(event);
        });
    }
    if (dragInView) {
        dragInView->setHidden(true);
        dragInView->unregisterDraggedTypes();
    }
    if (dragInSendReconformView)
        dragInSendReconformView->setTitle("Send reconform data");
    if (dragInSendAllView)
        dragInSendAllView->setTitle("Send audio");
    if (dragInSendOnlySettingsView)
        dragInSendOnlySettingsView->setTitle("Send session data");
}

bool MUVFCPBridgeViewController::handleDragTargetEvent(const VURIV::DragTargetEvent& event)
{
    switch (event.kind) {
    case Kind::dragEntered:
        clearActiveZones(*this);
        setDragInState(true);
        return true;
    case Kind::dragExited:
        setDragInState(false);
        return true;
    case Kind::dragUpdated:
        if (event.info)
            updateDragInZones(event.info->draggingLocation());
        return true;
    case Kind::dragComplete:
        return event.info && handleDrop(*event.info);
    case Kind::mouseDown:
        makePlayButtonFirstResponder(KeyboardTaking::always);
        return true;
    case Kind::willMoveToWindow:
        setIsVisible(event.window != nullptr);
        return true;
    case Kind::didMoveToWindow:
        if (auto window = isViewLoaded() ? view()->window() : nullptr)
            window->setContentSize(view()->frame().size);
        return true;
    case Kind::frameUpdated:
        return false;
    }
    return false;
}

void MUVFCPBridgeViewController::updateDragInZones(Point location)
{
    if (!dragInView || !dragInSendAllView || !dragInSendOnlySettingsView || !dragInSendReconformView)
        return;
    auto window = isViewLoaded() ? view()->window() : nullptr;
    auto content = window ? window->contentView() : nullptr;
    if (!content)
        return;
    for (const auto& zone : { dragInSendAllView, dragInSendOnlySettingsView, dragInSendReconformView }) {
        const Rect frame = dragInView->convertRectToView(zone->frame(), content.get());
        zone->setActive(frame.contains(location));
    }
}

bool MUVFCPBridgeViewController::handleDrop(const DraggingInfo& info)
{
    setDragInState(false);
    if (std::dynamic_pointer_cast<VURIV::DragOutView>(info.draggingSource()))
        return false;
    auto pasteboard = info.draggingPasteboard();
    if (!pasteboard || !offersEditorXML(*pasteboard))
        return false;
    // The zone under the drop point takes the drop, never one left lit by an earlier drag.
    updateDragInZones(info.draggingLocation());
    const auto zone = chosenDropZone(dragInSendAllView && dragInSendAllView->active(),
        dragInSendOnlySettingsView && dragInSendOnlySettingsView->active(),
        dragInSendReconformView && dragInSendReconformView->active());
    clearActiveZones(*this);
    if (!zone)
        return false;
    // Disconnected, the drop goes nowhere and its data is not read: the panel has already said to
    // connect first.
    if (!clientConnected())
        return false;
    return readDroppedXML(*pasteboard, *zone);
}

bool MUVFCPBridgeViewController::readDroppedXML(const Pasteboard& pasteboard, DropZone zone)
{
    // A new drop takes over from one still being read.
    cancelDropRead();
    std::shared_ptr<PasteboardItem> item;
    std::optional<PasteboardType> type;
    const auto items = pasteboard.pasteboardItems();
    for (const auto& candidate : MUVUtils::PasteboardTypes::finalCutTypes()) {
        auto found
            = std::find_if(items.begin(), items.end(), [&](const auto& each) { return each->hasType(candidate); });
        if (found != items.end()) {
            item = *found;
            type = candidate;
            break;
        }
    }
    if (!item)
        return false;
    // Another program hands a large document over while the panel goes on; the panel says so.
    // Bytes already at hand are sent at once, and a repaint of the whole panel would only delay them.
    const auto read = ++m_dropReads;
    m_dropRead = read;
    if (statusField && item->isPromisedType(*type)) {
        ++m_statusMessages;
        statusField->setStringValue(readingDropStatus);
        if (cancelDropReadButton)
            cancelDropReadButton->setHidden(false);
        if (auto window = isViewLoaded() ? view()->window() : nullptr)
            window->displayNow();
    }
    // Bytes at hand end the read before loadDataForType returns: the drop answers whether they went.
    auto sentAtOnce = std::make_shared<std::optional<bool>>();
    std::weak_ptr<MUVFCPBridgeViewController> weak = weakSelf();
    // The link's bound: a larger document is refused as soon as its source announces its size.
    auto cancel = item->loadDataForType(*type, maximumDropSize,
        [weak, read, zone, sentAtOnce](std::shared_ptr<const Data> data, std::optional<PasteboardReadFailure> failure) {
            auto self = weak.lock();
            if (!self || self->m_dropRead != read)
                return;
            self->endDropRead();
            *sentAtOnce = self->sendDroppedXML(std::move(data), failure, zone);
        });
    if (*sentAtOnce)
        return **sentAtOnce;
    if (m_dropRead == read)
        m_cancelDropRead = std::move(cancel);
    return true;
}

void MUVFCPBridgeViewController::endDropRead()
{
    m_dropRead = 0;
    m_cancelDropRead = nullptr;
    if (cancelDropReadButton)
        cancelDropReadButton->setHidden(true);
    if (statusField && statusField->stringValue() == readingDropStatus)
        showConnectionStatus();
}

void MUVFCPBridgeViewController::cancelDropRead()
{
    if (!m_dropRead)
        return;
    auto cancel = std::move(m_cancelDropRead);
    endDropRead();
    Log::debug("The dropped XML's read was cancelled");
    if (cancel)
        cancel();
}

void MUVFCPBridgeViewController::handleCancelDropReadButton(const std::shared_ptr<ActionSender>&)
{
    cancelDropRead();
}

bool MUVFCPBridgeViewController::sendDroppedXML(
    std::shared_ptr<const Data> data, std::optional<PasteboardReadFailure> failure, DropZone zone)
{
    if (failure == PasteboardReadFailure::cancelled)
        return false;
    // A transfer from the other program that failed or came empty, or a document the link cannot
    // carry, is never sent on: the main application would import nothing, or the call be dropped.
    // A failed read was logged with its reason by the reader; what the panel finds itself, it logs.
    if (!failure && (!data || data->empty())) {
        failure = PasteboardReadFailure::unreadable;
        Log::error(refusalText(*failure) + ": it came empty");
    }
    if (!failure && data->size() > maximumDropSize) {
        failure = PasteboardReadFailure::tooLarge;
        // The limit at work, which the person's bubble tells: no fault.
        Log::default_(refusalText(*failure) + ": " + std::to_string(data->size()) + " bytes");
    }
    if (failure) {
        const std::string refusal = refusalText(*failure);
        VURIV::StatusDialog::showQuickInformation(refusal, 3.0, MUVIcon::Action::errorDown(), view(), nullptr);
        return false;
    }
    return handleDragEvent(std::move(data), static_cast<int>(zone));
}

bool MUVFCPBridgeViewController::handleDragEvent(std::shared_ptr<const Data> data, int options)
{
    if (!data || !clientConnected())
        return false;
    if (options < 0 || options > static_cast<int>(DropZone::sendReconform))
        return false;
    // Answered from the main application's object as it is now; sent after the requests before it.
    if (!m_playheadSync->remoteProxy())
        return false;
    requestRemoteFrameRate();
    const auto mode = importMode(static_cast<DropZone>(options));
    // The reply comes on the link's thread: the panel is reached on the main thread only.
    std::weak_ptr<MUVFCPBridgeViewController> weak = weakSelf();
    m_playheadSync->send([data = std::move(data), mode, weak](MUVXPC::MUVRemoteModel& remote) {
        remote.muvRemoteShareDescriptionWithSharedData(data, MUVXPC::rawValue(mode), [weak](std::optional<Data> reply) {
            if (!reply)
                return;
            try {
                std::string refusal;
                if (auto properties = MUVXPC::MUVRemoteResponse::parse(*reply, &refusal))
                    Log::debug(describe(*properties));
                else
                    logRefusedReply(RefusedReply::share, refusal);
            } catch (const Error& error) {
                // MUV read the document and refused it: most often the wrong file dropped, a person's
                // mistake rather than a fault, said to them as the panel's own refusals are.
                auto text = refusedDropText(error.localizedDescription());
                Log::default_ { text };
                DispatchQueue::main()->async([weak, text = std::move(text)] {
                    if (auto self = weak.lock(); self && self->isViewLoaded())
                        VURIV::StatusDialog::showQuickInformation(
                            text, 3.0, MUVIcon::Action::errorDown(), self->view(), nullptr);
                });
            }
        });
    });
    return true;
}

} // namespace MUVFCPXWorkflowExtensionUI
