// The root view's events: the window moves that start and end the panel, and the drags that show the
// drop zones. The hit test and the drop itself are minimal until the drop zones land.
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragInView.hpp"

#include "VURIV/Views/DragTarget/DragTargetView.hpp"

#include "Platform/AppKit/Window.hpp"

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;
using Kind = VURIV::DragTargetEvent::Kind;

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
        makePlayButtonFirstResponder();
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

void MUVFCPBridgeViewController::updateDragInZones(Point) { }

bool MUVFCPBridgeViewController::handleDrop(const DraggingInfo&)
{
    setDragInState(false);
    return false;
}

} // namespace MUVFCPXWorkflowExtensionUI
