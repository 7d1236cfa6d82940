// The drag source's transfers in pieces on a real X server, read by a drop target of its own
// connection as another program would: a transfer whose reader stops is abandoned on its own, and two
// transfers to one window both run to their end.
#include "Platform/Qt/AppKit/Detail/XdndDataSource.hpp"

#include "XdndRealInputSupport.hpp"

#include "Platform/Qt/AppKit/QtApplication.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace platform;
using namespace std::chrono_literals;
using namespace xdndtest;

namespace {

constexpr const char* format = "application/x-muv-transfer-test";

// A drop target on a connection of its own: a window that asks for the drag's data into properties
// of its own and reads each piece when told.
class Reader {
public:
    Reader()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_window(makeHiddenWindow(m_connection))
    {
        xcb_flush(m_connection);
    }
    ~Reader() { xcb_disconnect(m_connection); }

    xcb_window_t window() const { return m_window; }
    xcb_atom_t atom(const char* name) const { return internAtom(m_connection, name); }

    // Asks the source's window for the format into `property`, as the X server hands on a request.
    void ask(xcb_window_t source, xcb_atom_t property)
    {
        xcb_selection_request_event_t request {};
        request.response_type = XCB_SELECTION_REQUEST;
        request.owner = source;
        request.requestor = m_window;
        request.selection = atom("XdndSelection");
        request.target = atom(format);
        request.property = property;
        request.time = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, false, source, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
        xcb_flush(m_connection);
    }

    // The property's type and bytes once it is there (deleted as read), while the source's loop runs.
    std::optional<std::pair<xcb_atom_t, QByteArray>> take(xcb_atom_t property)
    {
        std::optional<std::pair<xcb_atom_t, QByteArray>> value;
        test::spinMainLoopUntil(
            [&] {
                // Asked again after it held: what was taken stays taken.
                if (value)
                    return true;
                XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
                    xcb_get_property(m_connection, 1, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
                    nullptr));
                if (!reply || reply->type == XCB_ATOM_NONE)
                    return false;
                value.emplace(reply->type,
                    QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                        xcb_get_property_value_length(reply.get())));
                return true;
            },
            5);
        return value;
    }

    // The property the source's answer to a request names (none: refused); nothing when no answer comes.
    std::optional<xcb_atom_t> answer()
    {
        std::optional<xcb_atom_t> property;
        test::spinMainLoopUntil(
            [&] {
                while (!property) {
                    XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(m_connection));
                    if (!event)
                        return false;
                    if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY)
                        property = reinterpret_cast<xcb_selection_notify_event_t*>(event.get())->property;
                }
                return true;
            },
            5);
        return property;
    }

    // Whether the window holds the property now.
    bool holds(xcb_atom_t property)
    {
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        return reply && reply->type != XCB_ATOM_NONE;
    }

    // Reads a whole transfer in pieces after its announcement; nothing when a piece never comes.
    std::optional<QByteArray> readPieces(xcb_atom_t property)
    {
        QByteArray whole;
        for (;;) {
            auto piece = take(property);
            if (!piece)
                return std::nullopt;
            if (piece->second.isEmpty())
                return whole;
            whole += piece->second;
        }
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
};

class XdndDataSourceRealInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        qt::ensureApplication();
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        ASSERT_TRUE(x11);
        connection = x11->connection();
        // A window of this process, where requests for the drag's data arrive.
        sourceWindow = makeHiddenWindow(connection);
        // More than one request to the X server carries: handed over in pieces.
        const qsizetype size = qsizetype(xcb_get_maximum_request_length(connection)) * 4 + (3 << 20);
        document = documentOf(size);
        data.setData(QString::fromLatin1(format), document);
    }
    void start(std::chrono::milliseconds abandonAfter)
    {
        source = std::make_unique<qt::XdndDataSource>(connection, abandonAfter);
        source->offer(&data);
        qGuiApp->installNativeEventFilter(source.get());
    }
    void TearDown() override
    {
        if (source)
            qGuiApp->removeNativeEventFilter(source.get());
        source.reset();
        if (connection) {
            xcb_destroy_window(connection, sourceWindow);
            xcb_flush(connection);
        }
    }

    // What this process asks to hear of the window.
    std::uint32_t eventMask(xcb_window_t window)
    {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
        return attributes ? attributes->your_event_mask : 0xffffffff;
    }

    // Asks and takes the announcement of a transfer in pieces.
    void begin(Reader& reader, xcb_atom_t property)
    {
        reader.ask(sourceWindow, property);
        auto announcement = reader.take(property);
        ASSERT_TRUE(announcement);
        ASSERT_EQ(announcement->first, reader.atom("INCR"));
    }

    xcb_connection_t* connection = nullptr;
    xcb_window_t sourceWindow = 0;
    QByteArray document;
    QMimeData data;
    std::unique_ptr<qt::XdndDataSource> source;
};

TEST_F(XdndDataSourceRealInputTest, ATransferWhoseReaderStoppedIsAbandonedOnItsOwn)
{
    // Long enough that a reader on a busy machine keeps up while it reads.
    start(3s);
    Reader reader;
    const auto property = reader.atom("MUV_TRANSFER_A");
    test::LogCapture log;
    begin(reader, property);
    // Taking the first piece asks for the second.
    auto first = reader.take(property);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->second, document.left(first->second.size()));
    EXPECT_EQ(source->transferCount(), 1u);
    EXPECT_TRUE(eventMask(reader.window()) & XCB_EVENT_MASK_PROPERTY_CHANGE);
    // The reader reads no more, and no other drag begins.
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return source->transferCount() == 0; }, 10));
    EXPECT_EQ(eventMask(reader.window()), 0u);
    const std::string said = "A drop target stopped reading the dragged data after "
        + std::to_string(2 * first->second.size()) + " of " + std::to_string(document.size()) + " bytes";
    const auto entries = log.entries();
    const auto entry = std::find_if(entries.begin(), entries.end(),
        [&](const LogEntry& each) { return each.message.find(said) != std::string::npos; });
    ASSERT_NE(entry, entries.end());
    // The target's doing, not this process's failure.
    EXPECT_EQ(entry->type, LogType::info);
}

// An item that had nothing to give for a format it offers (text it could not make) is refused, so that
// the reader learns it got nothing instead of reading an empty value; a format with data is answered.
TEST_F(XdndDataSourceRealInputTest, AConversionWithNoDataIsRefused)
{
    data.setData(QString::fromLatin1(format), QByteArray());
    start(30s);
    Reader reader;
    const auto property = reader.atom("MUV_TRANSFER_A");
    reader.ask(sourceWindow, property);
    EXPECT_EQ(reader.answer(), std::optional(xcb_atom_t(XCB_ATOM_NONE)));
    EXPECT_FALSE(reader.holds(property));

    data.setData(QString::fromLatin1(format), "small");
    reader.ask(sourceWindow, property);
    EXPECT_EQ(reader.answer(), std::optional(property));
    auto value = reader.take(property);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->second, QByteArray("small"));
    EXPECT_EQ(source->transferCount(), 0u);
}

TEST_F(XdndDataSourceRealInputTest, TwoTransfersToOneWindowBothRunToTheirEnd)
{
    start(30s);
    Reader reader;
    const auto first = reader.atom("MUV_TRANSFER_A"), second = reader.atom("MUV_TRANSFER_B");
    begin(reader, first);
    begin(reader, second);
    EXPECT_EQ(source->transferCount(), 2u);
    EXPECT_EQ(reader.readPieces(first), std::optional(document));
    EXPECT_TRUE(eventMask(reader.window()) & XCB_EVENT_MASK_PROPERTY_CHANGE);
    EXPECT_EQ(reader.readPieces(second), std::optional(document));
    EXPECT_EQ(source->transferCount(), 0u);
    EXPECT_EQ(eventMask(reader.window()), 0u);
}

} // namespace
