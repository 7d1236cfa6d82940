#include "Platform/Qt/AppKit/Detail/XdndDataSource.hpp"

#include "Platform/Log/OSLog.hpp"
#include "Platform/Qt/AppKit/Detail/Xcb.hpp"

#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace platform::qt {

namespace {

    const OSLog dragLog { "com.muvola.platform", "AppKit" };

    using detail::internAtom;
    using detail::XcbReply;

    // One piece at a time: small enough for any server, large enough that 50 MB takes 50 steps.
    constexpr qsizetype pieceBytes = 1 << 20;

} // namespace

// Answers requests for the XdndSelection, and carries on the incremental transfers it began when
// the requestor deletes each piece (ICCCM 2.7.2).
XdndDataSource::XdndDataSource(xcb_connection_t* connection, std::chrono::milliseconds abandonAfter)
    : m_connection(connection)
    , m_selection(internAtom(connection, "XdndSelection"))
    , m_incremental(internAtom(connection, "INCR"))
    , m_abandonAfter(abandonAfter)
{
    // The largest property one ChangeProperty request can carry: the request's 24 bytes, and 4 more
    // for the length field BIG-REQUESTS adds.
    const std::size_t maximumRequest = std::size_t(xcb_get_maximum_request_length(connection)) * 4;
    m_maximumPropertyBytes = maximumRequest > 28 ? maximumRequest - 28 : 0;
    // Runs only while transfers do; a dead one goes within a quarter of the limit after it.
    m_idleCheck.setInterval(std::max(std::chrono::milliseconds(1), m_abandonAfter / 4));
    QObject::connect(&m_idleCheck, &QTimer::timeout, this, [this] { abandonIdleTransfers(); });
}

XdndDataSource::~XdndDataSource()
{
    while (!m_transfers.empty())
        end(m_transfers.begin());
    xcb_flush(m_connection);
}

bool XdndDataSource::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    if (type != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST:
        return answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
    case XCB_PROPERTY_NOTIFY:
        step(*reinterpret_cast<xcb_property_notify_event_t*>(event));
        return false;
    default:
        return false;
    }
}

bool XdndDataSource::answer(const xcb_selection_request_event_t& request)
{
    if (request.selection != m_selection || !m_data)
        return false;
    const QString format = atomName(request.target);
    // Targets that name no format of the data (text and image conversions) stay Qt's.
    if (format.isEmpty() || !m_data->hasFormat(format))
        return false;
    const QByteArray data = m_data->data(format);
    // A requestor that names no property wants the target as the property. Where the item had nothing
    // to give (text it could not make) the conversion is refused: no property.
    xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    if (data.isEmpty())
        property = XCB_ATOM_NONE;
    else if (std::size_t(data.size()) <= m_maximumPropertyBytes)
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
            std::uint32_t(data.size()), data.constData());
    else
        begin(request.requestor, property, request.target, data);
    detail::sendSelectionNotify(m_connection, request, property);
    xcb_flush(m_connection);
    return true;
}

void XdndDataSource::begin(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, const QByteArray& data)
{
    // A requestor that asks again on the same property starts over.
    if (auto earlier = m_transfers.find({ requestor, property }); earlier != m_transfers.end())
        end(earlier);
    Transfer transfer;
    transfer.data = data;
    transfer.type = type;
    transfer.idle.start();
    watch(requestor);
    const std::uint32_t size = std::uint32_t(data.size());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, m_incremental, 32, 1, &size);
    m_transfers.emplace(Key { requestor, property }, std::move(transfer));
    if (!m_idleCheck.isActive())
        m_idleCheck.start();
}

void XdndDataSource::step(const xcb_property_notify_event_t& event)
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
        end(found);
    }
    xcb_flush(m_connection);
}

void XdndDataSource::end(std::map<Key, Transfer>::iterator transfer)
{
    const xcb_window_t window = transfer->first.first;
    m_transfers.erase(transfer);
    unwatch(window);
    if (m_transfers.empty())
        m_idleCheck.stop();
}

void XdndDataSource::abandonIdleTransfers()
{
    for (auto transfer = m_transfers.begin(); transfer != m_transfers.end();) {
        auto next = std::next(transfer);
        if (std::chrono::milliseconds(transfer->second.idle.elapsed()) >= m_abandonAfter) {
            // The target's choice (a drop it refused, as too large, once it read the size) or its own
            // trouble, which it reports itself: nothing failed in this process.
            osLog(dragLog, LogType::info,
                "A drop target stopped reading the dragged data after " + std::to_string(transfer->second.sent) + " of "
                    + std::to_string(transfer->second.data.size()) + " bytes");
            end(transfer);
        }
        transfer = next;
    }
    xcb_flush(m_connection);
}

// The requestor's deletions drive a transfer; whatever this process already heard of the window it
// keeps hearing.
void XdndDataSource::watch(xcb_window_t window)
{
    auto [watched, added] = m_watched.try_emplace(window);
    if (added) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
        watched->second.eventMask = attributes ? attributes->your_event_mask : 0;
        setEventMask(window, watched->second.eventMask | XCB_EVENT_MASK_PROPERTY_CHANGE);
    }
    ++watched->second.transfers;
}

void XdndDataSource::unwatch(xcb_window_t window)
{
    auto watched = m_watched.find(window);
    if (watched == m_watched.end() || --watched->second.transfers > 0)
        return;
    setEventMask(window, watched->second.eventMask);
    m_watched.erase(watched);
}

// Checked, and the answer dropped: the requestor's window may be gone by now.
void XdndDataSource::setEventMask(xcb_window_t window, std::uint32_t mask)
{
    auto cookie = xcb_change_window_attributes_checked(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_discard_reply(m_connection, cookie.sequence);
}

QString XdndDataSource::atomName(xcb_atom_t atom)
{
    auto known = m_names.find(atom);
    if (known != m_names.end())
        return known->second;
    XcbReply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
    QString name;
    if (reply)
        name = QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
    return m_names.emplace(atom, name).first->second;
}

void offerDragDataInPieces(QMimeData* data)
{
    auto* application = qGuiApp;
    auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    // One per application object: the filter lives as long as the application it is installed on.
    static QPointer<QGuiApplication> installedOn;
    static XdndDataSource* source = nullptr;
    if (installedOn != application) {
        source = new XdndDataSource(x11->connection());
        application->installNativeEventFilter(source);
        installedOn = application;
    }
    source->offer(data);
}

} // namespace platform::qt
