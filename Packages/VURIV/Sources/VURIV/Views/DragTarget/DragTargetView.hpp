#pragma once

#include "VURIV/Views/DragTarget/DragEvents.hpp"

#include "Platform/AppKit/Dragging.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <vector>

namespace VURIV {

// The library's drop target: registers for a list of pasteboard types and reports every dragging
// callback, mouse-down, window move and frame assignment to one optional handler. It decides nothing
// about the dropped material and accepts every drag (copy), except drags from a DragOutView, which it
// refuses from their entry to their end without a word to the handler. Whether a drop was performed is the handler's answer: a drop that
// nobody took is answered as not performed, so the dragging source learns the truth. Main thread only.
class DragTargetView : public QRVKUI::LayerView, public platform::DraggingDestination {
public:
    explicit DragTargetView(const platform::Rect& frame);
    explicit DragTargetView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.DragTargetView"; }

    const DragTargetEventHandler& eventHandler() const { return m_eventHandler; }
    void setEventHandler(DragTargetEventHandler handler) { m_eventHandler = std::move(handler); }

    // Text, file URL, file names and Finder node unless set.
    const std::vector<platform::PasteboardType>& dragTypes() const { return m_dragTypes; }
    // Stores the list, then registers the view for exactly that list (an empty list: for nothing).
    void setDragTypes(std::vector<platform::PasteboardType> types);

    // Lets go of the handler; the view and its registration stay.
    void dispose() { m_eventHandler = nullptr; }

    bool allowsVibrancy() const { return false; }

    void setFrame(const platform::Rect& frame) override;
    void viewWillMoveToWindow(const std::shared_ptr<platform::Window>& window) override;
    void viewDidMoveToWindow() override;
    void mouseDown(const platform::Event& event) override;

    // Both refuse drags from a DragOutView (no operation, no event).
    platform::DragOperation draggingEntered(platform::DraggingInfo& info) override;
    platform::DragOperation draggingUpdated(platform::DraggingInfo& info) override;
    void draggingExited(platform::DraggingInfo* info) override;
    // The handler's answer to dragComplete; false without a handler.
    bool performDragOperation(platform::DraggingInfo& info) override;

protected:
    bool send(const DragTargetEvent& event);
    std::shared_ptr<platform::View> selfView();

private:
    void registerTypes();

    DragTargetEventHandler m_eventHandler;
    std::vector<platform::PasteboardType> m_dragTypes;
};

} // namespace VURIV
