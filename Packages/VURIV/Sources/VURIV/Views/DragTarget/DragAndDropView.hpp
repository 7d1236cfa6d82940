#pragma once

#include "VURIV/Views/DragTarget/DragEvents.hpp"

#include "Platform/AppKit/Dragging.hpp"
#include "Platform/Graphics/ControlStateValue.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <string>

namespace VURIV {

// "com.muvola.MUV.dragAndDropEvent": posted on the default centre, on the main thread, for every
// drop on a DragAndDropView that posts; the object is the drop's dragging information.
const std::string& dragAndDropEventNotification();

// A drop target that broadcasts: it highlights itself while a drag is over it, reports the drag to
// an optional handler and, when asked, posts dragAndDropEventNotification for each drop before the
// handler hears of it. It accepts every drag (copy) of text, file URLs, file names and Finder nodes,
// from anywhere. Main thread only.
class DragAndDropView : public QRVKUI::LayerView, public platform::DraggingDestination {
public:
    explicit DragAndDropView(const platform::Rect& frame);
    explicit DragAndDropView(const platform::Coder& coder);
    ~DragAndDropView() override;

    std::string className() const override { return "VURIV.DragAndDropView"; }

    bool postNotifications() const { return m_postNotifications; }
    void setPostNotifications(bool posts) { m_postNotifications = posts; }

    // Its answer is not used: every drop counts as performed.
    const DragTargetEventHandler& eventHandler() const { return m_eventHandler; }
    void setEventHandler(DragTargetEventHandler handler) { m_eventHandler = std::move(handler); }

    // On while a drag is over the view: a faint tint of the secondary colour and a 2-point white
    // border.
    platform::ControlStateValue state() const { return m_state; }
    void setState(platform::ControlStateValue state);

    bool mouseDownCanMoveWindow() const override { return m_mouseDownCanMoveWindow; }

    platform::DragOperation draggingEntered(platform::DraggingInfo& info) override;
    platform::DragOperation draggingUpdated(platform::DraggingInfo& info) override;
    // Clears the highlight and reports dragExited, so a drag that leaves does not stay lit.
    void draggingExited(platform::DraggingInfo* info) override;
    bool performDragOperation(platform::DraggingInfo& info) override;

private:
    void initialize();
    void send(const DragTargetEvent& event);

    bool m_postNotifications = false;
    DragTargetEventHandler m_eventHandler;
    bool m_mouseDownCanMoveWindow = false;
    platform::ControlStateValue m_state = platform::ControlStateValue::off;
};

} // namespace VURIV
