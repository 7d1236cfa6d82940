#pragma once

#include "Platform/AppKit/Dragging.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DraggingSession;
class Image;
} // namespace platform

namespace VURIV {

// The library's drag source: holds one payload text and, when the user drags from it by more than
// 2 points, starts a dragging session with one DragOutViewData item. Drop targets of the library
// refuse drags that come from it. Main thread only.
class DragOutView : public QRVKUI::LayerControl, public platform::DraggingSource {
public:
    DragOutView();
    explicit DragOutView(const platform::Rect& frame);
    explicit DragOutView(const platform::Coder& coder);
    ~DragOutView() override;

    std::string className() const override { return "VURIV.DragOutView"; }

    // The drag image; its size is the dragged frame's (50 × 50 without one).
    const std::shared_ptr<platform::Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<platform::Image> image) { m_image = std::move(image); }
    // The payload; without it the view does not drag.
    const std::optional<std::string>& string() const { return m_string; }
    void setString(std::optional<std::string> string) { m_string = std::move(string); }
    // The types the dragged item offers, in order.
    const std::vector<platform::PasteboardType>& dragTypes() const { return m_dragTypes; }
    void setDragTypes(std::vector<platform::PasteboardType> types) { m_dragTypes = std::move(types); }
    // Told once when a dragging session has begun.
    const std::function<void()>& dragOutHandler() const { return m_dragOutHandler; }
    void setDragOutHandler(std::function<void()> handler) { m_dragOutHandler = std::move(handler); }

    const std::optional<platform::Point>& mouseDownLocation() const { return m_mouseDownLocation; }
    const std::shared_ptr<platform::DraggingSession>& draggingSession() const { return m_draggingSession; }

    // Tab stops at a view holding a payload, so that the keyboard stays on a tile whose item became
    // ready; a click starts a drag and leaves the keyboard where it was.
    bool acceptsKeyboardFocus() const override { return m_string.has_value() && isEnabled(); }

    // Records where the mouse went down; sends no action.
    void mouseDown(const platform::Event& event) override;
    // Starts the drag once the pointer is more than 2 points away from the mouse-down in x or y.
    void mouseDragged(const platform::Event& event) override;

    // DraggingSource: copy everywhere; the session is let go when it ends, whatever happened.
    platform::DragOperation draggingSessionSourceOperationMaskForDraggingContext(
        platform::DraggingSession& session, platform::DraggingContext context) override;
    void draggingSessionWillBeginAtPoint(platform::DraggingSession& session, platform::Point screenPoint) override;
    void draggingSessionEndedAtPoint(
        platform::DraggingSession& session, platform::Point screenPoint, platform::DragOperation operation) override;
    bool ignoreModifierKeysForDraggingSession(platform::DraggingSession&) override { return false; }

private:
    std::shared_ptr<platform::Image> m_image;
    std::optional<std::string> m_string;
    std::vector<platform::PasteboardType> m_dragTypes;
    std::function<void()> m_dragOutHandler;
    std::optional<platform::Point> m_mouseDownLocation;
    std::shared_ptr<platform::DraggingSession> m_draggingSession;
};

} // namespace VURIV
