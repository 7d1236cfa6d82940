#include "Platform/Qt/AppKit/DragAndDrop.hpp"

#include "Platform/Qt/AppKit/Detail/DragPictureWindow.hpp"
#include "Platform/Qt/AppKit/Detail/MimeDataImpl.hpp"
#include "Platform/Qt/AppKit/Detail/XdndDataSource.hpp"
#include "Platform/Qt/AppKit/Detail/XdndDropData.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"
#include "Platform/Qt/Graphics/Detail/BitmapImpl.hpp"

#include "Platform/Qt/AppKit/Detail/Xcb.hpp"

#include <QApplication>
#include <QBitmap>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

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
                // A drop from another program on X11 is handed over by dropFromAnotherProgram.
                if (phase != DropPhase::drop && !drop->source()) {
                    m_external = drop->mimeData();
                    m_externalActions = drop->possibleActions();
                }
                // The leave names no source: it goes to the drag that last moved here.
                m_fromThisProcess = drop->source() != nullptr;
                MimeDataSource toolkitSource(*drop->mimeData());
                auto position = drop->position();
                auto answer = m_handler(phase, position.x(), position.y(), &toolkitSource,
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
                m_external.clear();
                m_handler(DropPhase::leave, 0, 0, nullptr, 0, std::exchange(m_fromThisProcess, false));
                return true;
            default:
                return false;
            }
        }

    public:
        // A drop from another program on X11, at a place in the widget: handed to the handler with data read by our own
        // readers, and finished towards the source once the handler has answered and the reads it began have ended.
        // False where no drag of that program is over the widget.
        bool dropFromAnotherProgram(XdndDropWatcher& watcher, const XdndDrop& xdnd, QPointF position)
        {
            if (!m_external)
                return false;
            auto source = std::make_shared<XdndDropData>(*m_external, watcher, xdnd);
            auto answer = m_handler(
                DropPhase::drop, position.x(), position.y(), source.get(), operationMask(m_externalActions), false);
            source->setAnswer(xdndAction(watcher, answer));
            source->endToolkitReads();
            m_external.clear();
            // The toolkit still holds the drag as over the widget; it lets it go as on a leave (its
            // leave event then finds no drag here).
            watcher.endToolkitDrag(xdnd);
            return true;
        }

        // A move of a drag from another program on X11 that the toolkit has handed over before: the
        // handler hears of it and the source hears its answer for this very place, so that a drop
        // released where the pointer now is goes where the target said it would. False before the
        // toolkit handed the drag over.
        bool moveFromAnotherProgram(XdndDropWatcher& watcher, const XdndDrop& drag, QPointF screenPosition)
        {
            if (!m_external)
                return false;
            auto* widget = static_cast<QWidget*>(parent());
            const auto position = widget->mapFromGlobal(screenPosition);
            MimeDataSource source(*m_external);
            const auto answer = m_handler(
                DropPhase::move, position.x(), position.y(), &source, operationMask(m_externalActions), false);
            watcher.answerMove(drag, xdndAction(watcher, answer));
            return true;
        }

    private:
        static xcb_atom_t xdndAction(XdndDropWatcher& watcher, OperationMask answer)
        {
            return !answer           ? XCB_ATOM_NONE
                : (answer & copyBit) ? watcher.copyAction()
                : (answer & moveBit) ? watcher.moveAction()
                : (answer & linkBit) ? watcher.linkAction()
                                     : watcher.copyAction();
        }

        DropHandler m_handler;
        QPointer<const QMimeData> m_external;
        Qt::DropActions m_externalActions;
        bool m_fromThisProcess = false;
    };

    // Where the pointer was in the window (in the toolkit's pixels) at `time`: its last move by then
    // in the server's record of moves, or where it is now where that holds none (the time unknown, the
    // moves outside the window or long past).
    std::optional<QPointF> pointerInWindow(
        xcb_connection_t* connection, xcb_window_t window, xcb_timestamp_t time, qreal pixelRatio)
    {
        if (time != XCB_CURRENT_TIME) {
            detail::XcbReply<xcb_get_motion_events_reply_t> moves(
                xcb_get_motion_events_reply(connection, xcb_get_motion_events(connection, window, 0, time), nullptr));
            if (moves && moves->events_len > 0) {
                const auto& last = xcb_get_motion_events_events(moves.get())[moves->events_len - 1];
                return QPointF(last.x, last.y) / pixelRatio;
            }
        }
        detail::XcbReply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr));
        if (!pointer || !pointer->same_screen)
            return std::nullopt;
        return QPointF(pointer->win_x, pointer->win_y) / pixelRatio;
    }

    DropFilter* dropFilterOf(xcb_window_t window)
    {
        for (auto* widget : QApplication::topLevelWidgets())
            if (widget->internalWinId() == window)
                return widget->findChild<DropFilter*>(QString(), Qt::FindDirectChildrenOnly);
        return nullptr;
    }

    bool moveOverWindow(const XdndDrop& drag, std::int16_t rootX, std::int16_t rootY)
    {
        auto* watcher = xdndDropWatcher();
        auto* filter = watcher ? dropFilterOf(drag.target) : nullptr;
        if (!filter)
            return false;
        auto* widget = static_cast<QWidget*>(filter->parent());
        return filter->moveFromAnotherProgram(*watcher, drag, QPointF(rootX, rootY) / widget->devicePixelRatioF());
    }

    // Hands a drop from another program to the drop filter of the window it was dropped on, at the
    // place where the button was released.
    bool dropOnWindow(const XdndDrop& drop)
    {
        auto* watcher = xdndDropWatcher();
        auto* filter = watcher ? dropFilterOf(drop.target) : nullptr;
        if (!filter)
            return false;
        auto* widget = static_cast<QWidget*>(filter->parent());
        // The drop message carries no place, and the last place the source sent may trail the
        // pointer (a source waits for each answer before it sends the next, and drops at the
        // release without one). The drop's time is the release's: the pointer's last move by then
        // is where the hand released it.
        auto position = pointerInWindow(watcher->connection(), drop.target, drop.time, widget->devicePixelRatioF());
        return position && filter->dropFromAnotherProgram(*watcher, drop, *position);
    }

    // Pictures farther than this from the pointer (points) are left out of the drag's picture: a
    // window that size would cover the screen, hiding where the drag goes.
    constexpr double pictureReach = 1024;

    // The drag's picture: every item's picture where it lies from the pointer, at the surface's pixel
    // ratio, and the pointer's place in it. Nothing where no picture has pixels.
    void setDragPixmap(QDrag& drag, const std::vector<DragPicture>& pictures, qreal pixelRatio)
    {
        const QRectF reach(-pictureReach, -pictureReach, 2 * pictureReach, 2 * pictureReach);
        QRectF all;
        for (const auto& picture : pictures)
            if (!picture.bitmap.isNull() && picture.width > 0 && picture.height > 0)
                all |= QRectF(picture.x, picture.y, picture.width, picture.height) & reach;
        if (all.isEmpty())
            return;
        const QRect whole = all.toAlignedRect();
        QImage image(QSize(int(std::ceil(whole.width() * pixelRatio)), int(std::ceil(whole.height() * pixelRatio))),
            QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pixelRatio);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            for (const auto& picture : pictures)
                if (!picture.bitmap.isNull() && picture.width > 0 && picture.height > 0)
                    painter.drawImage(
                        QRectF(picture.x - whole.x(), picture.y - whole.y(), picture.width, picture.height),
                        picture.bitmap.impl().image);
        }
        drag.setPixmap(QPixmap::fromImage(std::move(image)));
        drag.setHotSpot(-whole.topLeft());
    }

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
    if (auto* watcher = xdndDropWatcher()) {
        watcher->setDropHandler(dropOnWindow);
        watcher->setMoveHandler(moveOverWindow);
    }
    widget->setAcceptDrops(true);
    widget->installEventFilter(new DropFilter(widget, std::move(handler)));
}

OperationMask execDrag(WindowSurface& surface, std::vector<OutgoingItem> items, OperationMask allowed,
    const std::vector<DragPicture>& pictures)
{
    auto* widget = static_cast<QWidget*>(surface.nativeWidget());
    if (!widget)
        return 0;
    auto* drag = new QDrag(widget);
    drag->setMimeData(new OutgoingMimeData(std::move(items)));
    setDragPixmap(*drag, pictures, widget->devicePixelRatioF());
    offerDragDataInPieces(drag->mimeData());
    auto actions = qtActions(allowed);
    if (!actions)
        actions = Qt::CopyAction;
    // The picture's window lets the pointer through for as long as the drag runs, and shows only the
    // picture's pixels that are not wholly clear.
    const QPixmap picture = drag->pixmap();
    std::unique_ptr<QObject> pictureWatch(
        detail::watchDragPictureWindows(nullptr, picture.isNull() ? QRegion() : QRegion(picture.mask())));
    auto result = drag->exec(actions, qtAction(allowed));
    return operationMask(result);
}

} // namespace platform::qt
