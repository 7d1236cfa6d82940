#include "Platform/Qt/AppKit/Detail/XdndDropData.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/ThreadStart.hpp"
#include "Platform/Qt/AppKit/Detail/Xcb.hpp"

#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cstdint>
#include <thread>
#include <utility>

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
    : m_connection(connection)
    , m_displayName(std::move(displayName))
    , m_enter(internAtom(connection, "XdndEnter"))
    , m_position(internAtom(connection, "XdndPosition"))
    , m_leave(internAtom(connection, "XdndLeave"))
    , m_drop(internAtom(connection, "XdndDrop"))
    , m_finished(internAtom(connection, "XdndFinished"))
    , m_status(internAtom(connection, "XdndStatus"))
    , m_copyAction(internAtom(connection, "XdndActionCopy"))
    , m_moveAction(internAtom(connection, "XdndActionMove"))
    , m_linkAction(internAtom(connection, "XdndActionLink"))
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
        m_current = XdndDrop { words[0], XCB_CURRENT_TIME, {}, (words[1] & 1) != 0, client->window };
        for (int n = 2; n < 5; ++n)
            if (words[n] != XCB_ATOM_NONE)
                m_current.types.push_back(words[n]);
        m_positionTime = XCB_CURRENT_TIME;
    } else if (client->type == m_position) {
        if (words[3] != XCB_CURRENT_TIME)
            m_positionTime = words[3];
        if (words[0] == m_current.source && client->window == m_current.target && m_onMove)
            return m_onMove(m_current, std::int16_t(words[2] >> 16), std::int16_t(words[2] & 0xffff));
    } else if (client->type == m_drop) {
        // A drop from another source than the one that entered offers the types of its window's list.
        if (words[0] != m_current.source)
            m_current = XdndDrop { words[0], XCB_CURRENT_TIME, {}, true, client->window };
        m_current.target = client->window;
        // Sources that put no time in the drop have put one in their last move.
        m_current.time = words[2] != XCB_CURRENT_TIME ? words[2] : m_positionTime;
        // Taken here, the toolkit never sees it: it would finish the drop towards the source as soon
        // as its drop event returned, while the data is still being read.
        return m_onDrop && m_onDrop(m_current);
    }
    // The toolkit handles every other message as well.
    return false;
}

void XdndDropWatcher::endToolkitDrag(const XdndDrop& drop)
{
    // Through the server, so that the toolkit reads it in turn like the source's own messages.
    detail::sendClientMessage(m_connection, drop.target, m_leave, { drop.source, 0, 0, 0, 0 });
}

void XdndDropWatcher::answerMove(const XdndDrop& drag, xcb_atom_t action)
{
    // Bit 1 of the flags: a move anywhere is wanted, not only outside a rectangle.
    const std::uint32_t flags = (action != XCB_ATOM_NONE ? 1 : 0) | 2;
    detail::sendClientMessage(m_connection, drag.source, m_status, { drag.target, flags, 0, 0, action });
}

void XdndDropWatcher::finishDrop(const XdndDrop& drop, xcb_atom_t action)
{
    const std::uint32_t accepted = action != XCB_ATOM_NONE ? 1 : 0;
    detail::sendClientMessage(m_connection, drop.source, m_finished, { drop.target, accepted, action, 0, 0 });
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

// One read on a thread of its own, with a reader of its own; the result handed to the main thread.
struct XdndDropData::Read {
    std::unique_ptr<XdndDataReader> reader;
    std::thread thread;
    std::optional<Bytes> bytes;
    std::optional<ReadFailure> failure;
    ReadCompletion completion;
    // Kept until the result is handed over: the drop is finished towards its source only then.
    std::shared_ptr<const XdndDropData> drop;

    ~Read()
    {
        if (!thread.joinable())
            return;
        // Dropped unread (the main queue went first): the thread ends at once.
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
            return;
        }
        reader->cancel();
        thread.join();
    }
};

XdndDropData::XdndDropData(const QMimeData& data, XdndDropWatcher& watcher, XdndDrop drop)
    : m_data(&data)
    , m_toolkit(data)
    , m_watcher(watcher)
    , m_drop(std::move(drop))
{
}

XdndDropData::~XdndDropData()
{
    // The toolkit's connection goes with the application: a read that outlived it finishes nothing.
    if (&m_watcher == installedWatcher() && !QCoreApplication::instance())
        return;
    m_watcher.finishDrop(m_drop, m_readFailed && !m_readDone ? XCB_ATOM_NONE : m_answer);
}

XdndDataReader& XdndDropData::reader() const
{
    if (!m_reader)
        m_reader = std::make_unique<XdndDataReader>(m_watcher.displayName(), m_drop);
    return *m_reader;
}

std::vector<std::string> XdndDropData::identifiers() const
{
    return m_data ? m_toolkit.identifiers() : std::vector<std::string>();
}

std::vector<IncomingItem> XdndDropData::urlItems() const
{
    if (!m_data || !m_data->hasFormat(QLatin1String(uriListMime)))
        return {};
    if (!reader().offers(uriListMime))
        return m_toolkit.urlItems();
    auto bytes = reader().read(uriListMime);
    if (!bytes)
        return {};
    return urlItemsOfList(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::optional<std::string> XdndDropData::ownTarget(const std::string& identifier) const
{
    if (!m_data)
        return std::nullopt;
    for (auto& format : m_data->formats()) {
        if (isInternalFormat(format) || format == QLatin1String(uriListMime))
            continue;
        std::string name = format.toStdString();
        if (identifierForMimeType(name) == identifier && reader().offers(name))
            return name;
    }
    return std::nullopt;
}

std::optional<Bytes> XdndDropData::data(const std::string& identifier) const
{
    if (!m_data)
        return std::nullopt;
    if (auto target = ownTarget(identifier))
        return reader().read(*target);
    return m_toolkit.data(identifier);
}

std::function<void()> XdndDropData::load(
    const std::string& identifier, std::size_t maximumBytes, ReadCompletion completion) const
{
    auto target = ownTarget(identifier);
    if (!target)
        return IncomingSource::load(identifier, maximumBytes,
            [self = shared_from_this(), completion = std::move(completion)](
                std::optional<Bytes> bytes, std::optional<ReadFailure> failure) {
                self->readEnded(bytes.has_value());
                completion(std::move(bytes), failure);
            });
    // Its own X connection: the toolkit's events reach this process only through the main loop,
    // which must stay free while the source hands the bytes over.
    auto read = std::make_shared<Read>();
    read->reader = std::make_unique<XdndDataReader>(
        m_watcher.displayName(), m_drop, XdndDataReader::defaultStallLimit, maximumBytes);
    read->drop = shared_from_this();
    read->completion = std::move(completion);
    std::weak_ptr<Read> weak = read;
    if (!startThread(read->thread, "the read of a dropped type", [read, target = *target]() mutable {
            read->bytes = read->reader->read(target);
            read->failure = read->reader->lastFailure();
            DispatchQueue::main()->async([read] {
                read->thread.join();
                // The source is told the drop is finished once the handler has heard how the read ended.
                auto drop = std::move(read->drop);
                drop->readEnded(read->bytes.has_value());
                auto completion = std::move(read->completion);
                if (read->bytes)
                    completion(std::move(read->bytes), std::nullopt);
                else
                    completion(std::nullopt, read->failure.value_or(ReadFailure::unreadable));
            });
            read.reset();
        })) {
        // A process short of memory may have no room for the thread: the read fails here and now.
        readEnded(false);
        std::exchange(read->completion, nullptr)(std::nullopt, ReadFailure::unreadable);
        return [] {};
    }
    return [weak] {
        if (auto read = weak.lock())
            read->reader->cancel();
    };
}

} // namespace platform::qt
