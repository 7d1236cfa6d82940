#include "Platform/Qt/AppKit/XdndDropData.hpp"

#include "Platform/Qt/AppKit/Detail/Xcb.hpp"

#include <QGuiApplication>
#include <QPointer>

#include <X11/Xlib.h>

namespace platform::qt {

namespace {

    constexpr const char* uriListMime = "text/uri-list";

    using detail::internAtom;

    XdndDropWatcher*& installedWatcher()
    {
        static XdndDropWatcher* watcher = nullptr;
        return watcher;
    }

} // namespace

XdndDropWatcher::XdndDropWatcher(xcb_connection_t* connection, std::string displayName)
    : m_displayName(std::move(displayName))
    , m_enter(internAtom(connection, "XdndEnter"))
    , m_position(internAtom(connection, "XdndPosition"))
    , m_drop(internAtom(connection, "XdndDrop"))
{
}

bool XdndDropWatcher::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    if (type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32)
        return false;
    const std::uint32_t* words = client->data.data32;
    if (client->type == m_enter) {
        // Up to three types in the message; more in the source window's XdndTypeList.
        m_current = XdndDrop { words[0], XCB_CURRENT_TIME, {}, (words[1] & 1) != 0 };
        for (int n = 2; n < 5; ++n)
            if (words[n] != XCB_ATOM_NONE)
                m_current.types.push_back(words[n]);
        m_positionTime = XCB_CURRENT_TIME;
        m_dropped = false;
    } else if (client->type == m_position) {
        if (words[3] != XCB_CURRENT_TIME)
            m_positionTime = words[3];
    } else if (client->type == m_drop) {
        // A drop from another source than the one that entered offers the types of its window's list.
        if (words[0] != m_current.source)
            m_current = XdndDrop { words[0], XCB_CURRENT_TIME, {}, true };
        // Sources that put no time in the drop have put one in their last move.
        m_current.time = words[2] != XCB_CURRENT_TIME ? words[2] : m_positionTime;
        m_dropped = true;
    }
    // The toolkit handles every message as well.
    return false;
}

std::optional<XdndDrop> XdndDropWatcher::takeDrop()
{
    if (!m_dropped)
        return std::nullopt;
    m_dropped = false;
    return m_current;
}

void watchXdndDrops()
{
    auto* application = qGuiApp;
    auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    // One per application object: the filter lives as long as the application it is installed on.
    static QPointer<QGuiApplication> installedOn;
    if (installedOn == application)
        return;
    // The reader connects to the display the toolkit uses, whatever named it.
    const char* displayName = x11->display() ? XDisplayString(x11->display()) : nullptr;
    installedWatcher() = new XdndDropWatcher(x11->connection(), displayName ? displayName : "");
    application->installNativeEventFilter(installedWatcher());
    installedOn = application;
}

XdndDropWatcher* xdndDropWatcher()
{
    return installedWatcher();
}

XdndDropData::XdndDropData(const QMimeData& data, std::string displayName, XdndDrop drop)
    : m_data(data)
    , m_toolkit(data)
    , m_displayName(std::move(displayName))
    , m_drop(std::move(drop))
{
}

XdndDropData::~XdndDropData() = default;

XdndDataReader& XdndDropData::reader() const
{
    if (!m_reader)
        m_reader = std::make_unique<XdndDataReader>(m_displayName, m_drop);
    return *m_reader;
}

std::vector<IncomingItem> XdndDropData::urlItems() const
{
    if (!m_data.hasFormat(QLatin1String(uriListMime)))
        return {};
    if (!reader().offers(uriListMime))
        return m_toolkit.urlItems();
    auto bytes = reader().read(uriListMime);
    if (!bytes)
        return {};
    // Read as the toolkit reads a URI list.
    QMimeData list;
    list.setData(
        QLatin1String(uriListMime), QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
    return urlItemsOf(list);
}

std::optional<Bytes> XdndDropData::data(const std::string& identifier) const
{
    for (auto& format : m_data.formats()) {
        if (isInternalFormat(format) || format == QLatin1String(uriListMime))
            continue;
        const std::string name = format.toStdString();
        if (identifierForMimeType(name) != identifier)
            continue;
        if (reader().offers(name))
            return reader().read(name);
        return m_toolkit.data(identifier);
    }
    return std::nullopt;
}

} // namespace platform::qt
