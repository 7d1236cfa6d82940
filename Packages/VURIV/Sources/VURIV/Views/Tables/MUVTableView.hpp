#pragma once

#include "Platform/AppKit/TableView.hpp"
#include "QRVKKeyboard/Keyboard/KeyboardKeyHandler.hpp"

#include <functional>
#include <memory>

namespace VURIV {

// A table with keyboard row navigation while it is first responder (arrows, Command-brackets,
// Command-A and Command-Shift-A; Shift extends) and a right-click hook. Main thread only.
class MUVTableView : public platform::TableView, public QRVKKeyboard::KeyboardKeyHandler {
public:
    using RightClickHandler = std::function<void(const platform::Event&)>;

    using platform::TableView::TableView;

    std::string className() const override { return "VURIV.MUVTableView"; }

    const RightClickHandler& rightClickHandler() const { return m_rightClickHandler; }
    void setRightClickHandler(RightClickHandler handler) { m_rightClickHandler = std::move(handler); }

    bool acceptsFirstResponder() const override { return isEnabled(); }
    // Only the handler hears a right click while one is set; else the table's menu.
    void rightMouseDown(const platform::Event& event) override;
    // True when processKeyboardKeyDown took the key; the base's key equivalents are not asked.
    bool performKeyEquivalent(const platform::Event& event) override;
    // Nullptr for a navigation key taken (also at the first or last row, where nothing moves);
    // the event for any other key, or whenever the table is not first responder.
    std::shared_ptr<platform::Event> processKeyboardKeyDown(const std::shared_ptr<platform::Event>& event) override;

private:
    RightClickHandler m_rightClickHandler;
};

} // namespace VURIV
