#include "Platform/Qt/AppKit/DragAndDrop.hpp"

#include "Platform/Qt/AppKit/MimeDataImpl.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"
#include "Platform/Qt/AppKit/XdndDataSource.hpp"
#include "Platform/Qt/AppKit/XdndDropData.hpp"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

#include <optional>

namespace platform::qt {

namespace {

    constexpr OperationMask copyBit = 1, linkBit = 2, moveBit = 16;

    Qt::DropActions qtActions(OperationMask mask)
    {
        Qt::DropActions actions;
        if (mask & copyBit)
            actions |= Qt::CopyAction;
        if (mask & moveBit)
            actions |= Qt::MoveAction;
        if (mask & linkBit)
            actions |= Qt::LinkAction;
        return actions;
    }

    OperationMask operationMask(Qt::DropActions actions)
    {
        OperationMask mask = 0;
        if (actions & Qt::CopyAction)
            mask |= copyBit;
        if (actions & Qt::MoveAction)
            mask |= moveBit;
        if (actions & Qt::LinkAction)
            mask |= linkBit;
        return mask;
    }

    // The one Qt action shown for an accepted operation.
    Qt::DropAction qtAction(OperationMask operation)
    {
        if (operation & copyBit)
            return Qt::CopyAction;
        if (operation & moveBit)
            return Qt::MoveAction;
        if (operation & linkBit)
            return Qt::LinkAction;
        // Operations Qt has no action for (generic, private, delete) still count as accepted.
        return Qt::CopyAction;
    }

    class DropFilter final : public QObject {
    public:
        DropFilter(QObject* parent, DropHandler handler)
            : QObject(parent)
            , m_handler(std::move(handler))
        {
        }
        void setHandler(DropHandler handler) { m_handler = std::move(handler); }

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                auto phase = event->type() == QEvent::DragEnter ? DropPhase::enter
                    : event->type() == QEvent::DragMove         ? DropPhase::move
                                                                : DropPhase::drop;
                MimeDataSource toolkitSource(*drop->mimeData());
                const IncomingSource* source = &toolkitSource;
                // At a drop from another program on X11, the data is read by a reader of ours.
                std::optional<XdndDropData> x11Source;
                if (phase == DropPhase::drop && !drop->source())
                    if (auto* watcher = xdndDropWatcher())
                        if (auto x11Drop = watcher->takeDrop())
                            source = &x11Source.emplace(*drop->mimeData(), watcher->displayName(), *x11Drop);
                auto position = drop->position();
                auto answer = m_handler(phase, position.x(), position.y(), source,
                    operationMask(drop->possibleActions()), drop->source() != nullptr);
                if (answer) {
                    drop->setDropAction(qtAction(answer));
                    drop->accept();
                } else if (phase == DropPhase::enter) {
                    // Accepted without an action, so that moves keep coming: a target may lie further on.
                    drop->setDropAction(Qt::IgnoreAction);
                    drop->accept();
                } else {
                    drop->ignore();
                }
                return true;
            }
            case QEvent::DragLeave:
                m_handler(DropPhase::leave, 0, 0, nullptr, 0, false);
                return true;
            default:
                return false;
            }
        }

    private:
        DropHandler m_handler;
    };

} // namespace

void installDropTarget(WindowSurface& surface, DropHandler handler)
{
    auto* widget = static_cast<QWidget*>(surface.nativeWidget());
    if (!widget)
        return;
    if (auto* existing = widget->findChild<DropFilter*>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->setHandler(std::move(handler));
        return;
    }
    watchXdndDrops();
    widget->setAcceptDrops(true);
    widget->installEventFilter(new DropFilter(widget, std::move(handler)));
}

OperationMask execDrag(WindowSurface& surface, std::vector<OutgoingItem> items, OperationMask allowed)
{
    auto* widget = static_cast<QWidget*>(surface.nativeWidget());
    if (!widget)
        return 0;
    auto* drag = new QDrag(widget);
    drag->setMimeData(new OutgoingMimeData(std::move(items)));
    offerDragDataInPieces(drag->mimeData());
    auto actions = qtActions(allowed);
    if (!actions)
        actions = Qt::CopyAction;
    auto result = drag->exec(actions, qtAction(allowed));
    return operationMask(result);
}

} // namespace platform::qt
