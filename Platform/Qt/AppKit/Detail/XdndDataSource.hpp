#pragma once

// Also used by the other program of the real drag test (Tools/DragPeer).

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <xcb/xcb.h>

#include <chrono>
#include <map>
#include <utility>

class QMimeData;

namespace platform::qt {

// Qt's X11 drag source hands the drop target the data in one request to the X server, and the server
// closes the connection of a client whose request is larger than its limit (about 16 MB with
// BIG-REQUESTS), so a large drag cut the dragging process off its display. From the first call, this
// process answers the drop target's requests for a format `data` holds itself: in one piece where it
// fits in a request, else in pieces by the X selection's incremental transfer (INCR), which receiving
// toolkits read. Call it with each drag's data before the drag starts; it answers for the latest until
// that data is gone. Does nothing off X11.
void offerDragDataInPieces(QMimeData* data);

// The answering side of offerDragDataInPieces, one per X connection, installed as a native event
// filter of the application. An incremental transfer whose reader deleted no piece for `abandonAfter`
// is abandoned: its copy of the data goes, and so does this process's interest in the reader's
// window. Main thread only; deleted (if ever) while its connection is open.
class XdndDataSource final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit XdndDataSource(
        xcb_connection_t* connection, std::chrono::milliseconds abandonAfter = std::chrono::seconds(10));
    ~XdndDataSource() override;

    void offer(QMimeData* data) { m_data = data; }
    // Incremental transfers under way.
    std::size_t transferCount() const { return m_transfers.size(); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    struct Transfer {
        QByteArray data;
        xcb_atom_t type = XCB_ATOM_NONE;
        qsizetype sent = 0;
        QElapsedTimer idle;
    };
    using Key = std::pair<xcb_window_t, xcb_atom_t>;
    // A reader's window and what this process had asked to hear of it before its first transfer; the
    // property-change bit stays while any transfer to the window runs.
    struct WatchedWindow {
        std::uint32_t eventMask = 0;
        int transfers = 0;
    };

    bool answer(const xcb_selection_request_event_t& request);
    void begin(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, const QByteArray& data);
    void step(const xcb_property_notify_event_t& event);
    void end(std::map<Key, Transfer>::iterator transfer);
    void abandonIdleTransfers();
    void watch(xcb_window_t window);
    void unwatch(xcb_window_t window);
    void setEventMask(xcb_window_t window, std::uint32_t mask);
    QString atomName(xcb_atom_t atom);

    xcb_connection_t* m_connection;
    xcb_atom_t m_selection;
    xcb_atom_t m_incremental;
    std::size_t m_maximumPropertyBytes = 0;
    std::chrono::milliseconds m_abandonAfter;
    QTimer m_idleCheck;
    QPointer<QMimeData> m_data;
    std::map<Key, Transfer> m_transfers;
    std::map<xcb_window_t, WatchedWindow> m_watched;
    std::map<xcb_atom_t, QString> m_names;
};

} // namespace platform::qt
