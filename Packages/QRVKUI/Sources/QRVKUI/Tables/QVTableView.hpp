#pragma once

#include "Platform/AppKit/Dragging.hpp"
#include "Platform/AppKit/TableView.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace QRVKUI {

// A table with the kit's standard settings, right clicks reported to a callback, and selection
// conveniences.
class QVTableView : public platform::TableView, public platform::DraggingDestination, public platform::DraggingSource {
public:
    // What the table reports.
    struct Event {
        enum class Kind { rightClick };
        Kind kind = Kind::rightClick;
        std::shared_ptr<platform::Event> event;
    };
    using EventHandler = std::function<void(const Event&)>;

    QVTableView();
    explicit QVTableView(const platform::Rect& frame);
    explicit QVTableView(const platform::Coder& coder);

    std::string className() const override { return "QRVKUI.QVTableView"; }

    const EventHandler& eventHandler() const { return m_eventHandler; }
    virtual void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }

    // A click with Control alone is a right click.
    void mouseDown(const platform::Event& event) override;
    // Reported to the event handler when there is one; otherwise the table's own handling (its menu).
    void rightMouseDown(const platform::Event& event) override;
    // Drops are always copies; drags are moves inside the application and copies outside it.
    platform::DragOperation draggingEntered(platform::DraggingInfo& info) override;
    platform::DragOperation draggingSessionSourceOperationMaskForDraggingContext(
        platform::DraggingSession& session, platform::DraggingContext context) override;

    // Setting selects exactly those rows; an empty set deselects every row.
    void setSelectedRowIndexes(const platform::IndexSet& rows);
    // The first column, in column order, with exactly this title; none when there is none.
    std::shared_ptr<platform::TableColumn> columnTitled(const std::string& title) const;
    std::optional<int> indexOfColumnTitled(const std::string& title) const;
    // The selected rows, or every row when none is selected.
    platform::IndexSet selectedIndexesOrAll() const;
    // Reloads; with `preserveSelection` the selected rows are selected again afterwards.
    void reloadData(bool preserveSelection);
    using platform::TableView::reloadData;
    void selectNone() { deselectAll(); }

private:
    void initialize();

    EventHandler m_eventHandler;
};

} // namespace QRVKUI
