/*
 * Answers this process's X selection requests for the XdndSelection, so that large drag data
 * reaches the drop target in pieces rather than in one oversized request. offerDragDataInPieces
 * installs one DataSource per application as a native event filter and points it at the latest
 * drag data. SelectionRequest events go to answer, which writes the property in one go when it
 * fits and otherwise starts an INCR transfer keyed by requestor window and property. Each deletion
 * of that property by the requestor drives step, which writes the next piece; after an empty piece
 * it restores the requestor's event mask and forgets the transfer.
 */
#include "Platform/Qt/AppKit/XdndDataSource.hpp"

#include "Platform/Log/OSLog.hpp"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace platform::qt {

namespace {

    const OSLog dragLog { "com.muvola.platform", "AppKit" };

    // xcb hands back replies that the caller must release with free(), so this pointer frees them
    // when it leaves scope.
    template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

    xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
    {
        auto cookie = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
        ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
        // A failed request gives a null reply and so XCB_ATOM_NONE; only_if_exists is 0, so the
        // server creates the atom if it does not exist yet.
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Answers requests for the XdndSelection, and carries on the incremental transfers it began when
    // the requestor deletes each piece (ICCCM 2.7.2).
    class DataSource final : public QAbstractNativeEventFilter {
    public:
        explicit DataSource(xcb_connection_t* connection)
            : m_connection(connection)
            , m_selection(internAtom(connection, "XdndSelection"))
            , m_incremental(internAtom(connection, "INCR"))
        {
            // The largest property one ChangeProperty request can carry: the request's 24 bytes, and 4
            // more for the length field BIG-REQUESTS adds.
            const std::size_t maximumRequest = std::size_t(xcb_get_maximum_request_length(connection)) * 4;
            // The length comes in 4-byte units: for example, 65535 units is 262140 bytes, which
            // leaves 262112 for the data. A limit of 28 bytes or less gives 0, so any non-empty
            // data then goes by INCR.
            m_maximumPropertyBytes = maximumRequest > 28 ? maximumRequest - 28 : 0;
        }

        // The QPointer turns null when the QMimeData is destroyed, and answer then leaves every
        // request to Qt.
        void offer(QMimeData* data) { m_data = data; }

        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
        {
            if (type != "xcb_generic_event_t")
                return false;
            auto* event = static_cast<xcb_generic_event_t*>(message);
            // The mask clears the bit that marks events sent with SendEvent, so those events match
            // too.
            switch (event->response_type & 0x7f) {
            case XCB_SELECTION_REQUEST:
                // Returning true consumes the request so Qt does not answer it a second time;
                // false leaves it to Qt.
                return answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            case XCB_PROPERTY_NOTIFY:
                step(*reinterpret_cast<xcb_property_notify_event_t*>(event));
                return false;
            default:
                return false;
            }
        }

    private:
        // One piece at a time: small enough for any server, large enough that 50 MB takes 50 steps.
        static constexpr qsizetype pieceBytes = 1 << 20;
        // A requestor that reads no piece for this long has gone; its transfer is dropped.
        static constexpr qint64 idleMilliseconds = 30'000;

        // Holds a private copy of the data, the offset already written, the event mask to restore
        // on the requestor's window, and a timer that restarts with each piece.
        struct Transfer {
            QByteArray data;
            xcb_atom_t type = XCB_ATOM_NONE;
            qsizetype sent = 0;
            std::uint32_t requestorEventMask = 0;
            QElapsedTimer idle;
        };
        using Key = std::pair<xcb_window_t, xcb_atom_t>;

        bool answer(const xcb_selection_request_event_t& request)
        {
            if (request.selection != m_selection || !m_data)
                return false;
            const QString format = atomName(request.target);
            // Targets that name no format of the data (text and image conversions) stay Qt's.
            if (format.isEmpty() || !m_data->hasFormat(format))
                return false;
            const QByteArray data = m_data->data(format);
            // A requestor that names no property wants the target as the property. Where the item had
            // nothing to give (text it could not make) the conversion is refused: no property.
            xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
            // There are three outcomes: empty data refuses the request, data within the limit is
            // written whole, and anything larger starts an incremental transfer whose INCR
            // property the requestor deletes first.
            if (data.isEmpty())
                property = XCB_ATOM_NONE;
            else if (std::size_t(data.size()) <= m_maximumPropertyBytes)
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                    std::uint32_t(data.size()), data.constData());
            else
                begin(request.requestor, property, request.target, data);
            // The SelectionNotify tells the requestor which property to read; XCB_ATOM_NONE means
            // the conversion was refused. It is sent even for INCR, after the INCR property is
            // set.
            xcb_selection_notify_event_t notify {};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request.time;
            notify.requestor = request.requestor;
            notify.selection = request.selection;
            notify.target = request.target;
            notify.property = property;
            xcb_send_event(m_connection, false, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                reinterpret_cast<const char*>(&notify));
            // No reply is awaited, so the flush is what puts the property and the notify on the
            // wire.
            xcb_flush(m_connection);
            return true;
        }

        // Starts a transfer by writing an INCR property that holds the total size as one 32-bit
        // item. Any transfer left idle for 30 s or more is dropped first, and only here.
        void begin(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, const QByteArray& data)
        {
            dropIdleTransfers();
            Transfer transfer;
            transfer.data = data;
            transfer.type = type;
            transfer.idle.start();
            // The requestor's deletions drive the transfer; keep whatever this process already heard.
            ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(
                    m_connection, xcb_get_window_attributes(m_connection, requestor), nullptr),
                &std::free);
            // your_event_mask is this client's own selection on that window; it is kept so the
            // mask can be put back once PROPERTY_CHANGE is no longer needed.
            transfer.requestorEventMask = attributes ? attributes->your_event_mask : 0;
            setEventMask(requestor, transfer.requestorEventMask | XCB_EVENT_MASK_PROPERTY_CHANGE);
            const std::uint32_t size = std::uint32_t(data.size());
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, m_incremental, 32, 1, &size);
            // A second large request for the same window and property replaces the earlier
            // transfer.
            m_transfers[{ requestor, property }] = std::move(transfer);
        }

        // Each deletion of a tracked property writes the next piece. For 2.5 MiB of data, the
        // first deletion (of INCR) writes 1 MiB, the next writes 1 MiB, the third writes 0.5 MiB
        // and the fourth writes the empty piece that ends the transfer.
        void step(const xcb_property_notify_event_t& event)
        {
            if (event.state != XCB_PROPERTY_DELETE)
                return;
            auto found = m_transfers.find({ event.window, event.atom });
            if (found == m_transfers.end())
                return;
            Transfer& transfer = found->second;
            // After the last piece, an empty one ends the transfer.
            const qsizetype piece = std::min(pieceBytes, transfer.data.size() - transfer.sent);
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, event.window, event.atom, transfer.type, 8,
                std::uint32_t(piece), transfer.data.constData() + transfer.sent);
            transfer.sent += piece;
            transfer.idle.restart();
            if (piece == 0) {
                osLog(dragLog, LogType::debug,
                    "Handed a drop target " + std::to_string(transfer.data.size()) + " bytes in pieces");
                // The mask is restored before the erase, because the saved mask lives in the
                // transfer.
                setEventMask(event.window, transfer.requestorEventMask);
                m_transfers.erase(found);
            }
            xcb_flush(m_connection);
        }

        void dropIdleTransfers()
        {
            // The loop advances the iterator only for kept entries; erase returns the next one.
            for (auto transfer = m_transfers.begin(); transfer != m_transfers.end();) {
                if (transfer->second.idle.elapsed() < idleMilliseconds) {
                    ++transfer;
                    continue;
                }
                osLog(dragLog, LogType::error,
                    "A drop target stopped reading the dragged data after " + std::to_string(transfer->second.sent)
                        + " of " + std::to_string(transfer->second.data.size()) + " bytes");
                setEventMask(transfer->first.first, transfer->second.requestorEventMask);
                transfer = m_transfers.erase(transfer);
            }
        }

        // Checked, and the answer dropped: the requestor's window may be gone by now.
        void setEventMask(xcb_window_t window, std::uint32_t mask)
        {
            // A checked request whose answer is discarded means an error about a vanished window
            // is dropped and never reaches the event queue.
            auto cookie = xcb_change_window_attributes_checked(m_connection, window, XCB_CW_EVENT_MASK, &mask);
            xcb_discard_reply(m_connection, cookie.sequence);
        }

        // Caches every lookup, failed ones too (as an empty name), so each atom is asked of the
        // server once.
        QString atomName(xcb_atom_t atom)
        {
            auto known = m_names.find(atom);
            if (known != m_names.end())
                return known->second;
            ReplyPointer<xcb_get_atom_name_reply_t> reply(
                xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr), &std::free);
            QString name;
            if (reply)
                name = QString::fromLatin1(
                    xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
            return m_names.emplace(atom, name).first->second;
        }

        xcb_connection_t* m_connection;
        xcb_atom_t m_selection;
        xcb_atom_t m_incremental;
        std::size_t m_maximumPropertyBytes = 0;
        QPointer<QMimeData> m_data;
        std::map<Key, Transfer> m_transfers;
        std::map<xcb_atom_t, QString> m_names;
    };

} // namespace

// Does nothing without a Qt application on X11 with a connection.
void offerDragDataInPieces(QMimeData* data)
{
    auto* application = qGuiApp;
    auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    // One per application object: the filter lives as long as the application it is installed on.
    static QPointer<QGuiApplication> installedOn;
    static DataSource* source = nullptr;
    // The QPointer turns null when the application is destroyed, so a later application object
    // gets a new filter of its own.
    if (installedOn != application) {
        source = new DataSource(x11->connection());
        application->installNativeEventFilter(source);
        installedOn = application;
    }
    // Each call replaces the data the filter answers for; INCR transfers already begun keep their
    // own copies.
    source->offer(data);
}

} // namespace platform::qt
