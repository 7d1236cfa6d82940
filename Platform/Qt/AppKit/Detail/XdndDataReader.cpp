/*
 * Reads one X11 drop's data on an X connection of its own. The constructor connects, finds the
 * root of the connection's screen and interns the atoms. read() checks that the source offered the
 * target, finds the XdndSelection owner and subscribes to its destruction. It then makes a
 * throwaway requestor window and lets convert() ask for the data and wait for SelectionNotify, and
 * readPieces() gathers INCR pieces when the source sends it that way. Wait::next polls the X
 * socket together with an eventfd that cancel() writes, and every failure passes through fail(),
 * which records lastFailure() and logs.
 */
#include "Platform/Qt/AppKit/Detail/XdndDataReader.hpp"

#include "Platform/Log/OSLog.hpp"
#include "Platform/Qt/AppKit/Detail/Xcb.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::qt {

namespace {

    const OSLog dropLog { "com.muvola.platform", "AppKit" };

    using detail::internAtom;
    using detail::XcbReply;
    using Clock = std::chrono::steady_clock;

    // For example, 10000 ms gives "10000 ms".
    std::string durationText(std::chrono::milliseconds duration)
    {
        return std::to_string(duration.count()) + " ms";
    }

    // The requestor window of one conversion, gone with it: whatever the source writes there after
    // the read gave up fails on the source's side instead of reaching a later read.
    class RequestorWindow {
    public:
        // A 1×1 input-only child of the root that is never mapped; it selects PropertyChange so
        // readPieces sees each new piece land on it.
        RequestorWindow(xcb_connection_t* connection, xcb_window_t root)
            : m_connection(connection)
            , m_window(xcb_generate_id(connection))
        {
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root, -1, -1, 1, 1, 0,
                XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        }
        // Flushed so the destroy reaches the server before the reader returns.
        ~RequestorWindow()
        {
            xcb_destroy_window(m_connection, m_window);
            xcb_flush(m_connection);
        }
        // A copy would destroy the same window twice.
        RequestorWindow(const RequestorWindow&) = delete;
        RequestorWindow& operator=(const RequestorWindow&) = delete;
        xcb_window_t id() const { return m_window; }

    private:
        xcb_connection_t* m_connection;
        xcb_window_t m_window;
    };

} // namespace

// Waits for the next event of a conversion: progress (the event waited for) restarts the limit; the
// owner's window going ends the wait at once.
struct XdndDataReader::Wait {
    enum class Outcome { arrived, sourceGone, stalled, connectionLost, cancelled };

    xcb_connection_t* connection;
    // The eventfd that cancel() writes; the X socket is polled alongside it.
    int cancelled;
    xcb_window_t owner;
    std::chrono::milliseconds limit;
    // Counts from when the Wait is built, so the first answer must come within `limit` of read()
    // setting up.
    Clock::time_point lastProgress = Clock::now();
    XcbReply<xcb_generic_event_t> event;

    // `wanted` is a predicate over a generic event. Events that are neither wanted nor the owner's
    // destruction are freed and dropped, so only the current step's event is kept, in `event`.
    template <typename Wanted> Outcome next(Wanted wanted)
    {
        xcb_flush(connection);
        for (;;) {
            if (isCancelled())
                return Outcome::cancelled;
            // Events already here count before the clock is looked at: a reader that was not scheduled
            // for a while finds the pieces that came meanwhile.
            while (auto* raw = xcb_poll_for_event(connection)) {
                XcbReply<xcb_generic_event_t> event(raw);
                // The top bit marks events sent through SendEvent; masking it lets a source's sent
                // SelectionNotify match like a server-made one.
                const auto type = event->response_type & 0x7f;
                if (type == XCB_DESTROY_NOTIFY
                    && reinterpret_cast<const xcb_destroy_notify_event_t*>(raw)->window == owner)
                    return Outcome::sourceGone;
                if (wanted(*event)) {
                    lastProgress = Clock::now();
                    this->event = std::move(event);
                    return Outcome::arrived;
                }
            }
            if (xcb_connection_has_error(connection))
                return Outcome::connectionLost;
            // Rounded up: with a 10 s limit and 9999.4 ms since progress, 1 ms is left and poll
            // runs once more; only at zero or below is it stalled.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(lastProgress + limit - Clock::now());
            if (left.count() <= 0)
                return Outcome::stalled;
            pollfd descriptors[] { { xcb_get_file_descriptor(connection), POLLIN, 0 }, { cancelled, POLLIN, 0 } };
            // The wait is capped at 60 s per poll. An interrupted poll (EINTR) just loops back;
            // either descriptor turning readable loops back too.
            if (::poll(descriptors, 2, int(std::min<std::int64_t>(left.count(), 60'000))) < 0 && errno != EINTR)
                return Outcome::connectionLost;
        }
    }

    // Nothing ever reads the eventfd, so once written it stays readable and every later check and
    // read sees the cancellation.
    bool isCancelled() const
    {
        pollfd descriptor { cancelled, POLLIN, 0 };
        return ::poll(&descriptor, 1, 0) > 0;
    }
};

XdndDataReader::XdndDataReader(
    const std::string& displayName, XdndDrop drop, std::chrono::milliseconds stallLimit, std::size_t maximumBytes)
    : m_drop(std::move(drop))
    , m_stallLimit(stallLimit)
    , m_maximumBytes(maximumBytes)
{
    // If this fails, -1 stays and read() refuses at once.
    m_cancelled = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    int screenNumber = 0;
    // A null display name makes libxcb use the DISPLAY environment variable.
    auto* connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    // Walks to the screen the connection named; with too few screens, m_connection stays null and
    // every read fails as unreadable.
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int n = 0; n < screenNumber && screens.rem; ++n)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = screens.data->root;
    // Created when missing. m_property names the property on the requestor window that the source
    // is asked to write into.
    m_selection = internAtom(m_connection, "XdndSelection");
    m_incremental = internAtom(m_connection, "INCR");
    m_property = internAtom(m_connection, "MUV_DROP_DATA");
}

XdndDataReader::~XdndDataReader()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_cancelled >= 0)
        ::close(m_cancelled);
}

void XdndDataReader::cancel()
{
    // Adds one to the eventfd counter, making it readable; the write's result is not used.
    const std::uint64_t one = 1;
    if (m_cancelled >= 0) [[maybe_unused]]
        auto written = ::write(m_cancelled, &one, sizeof one);
}

bool XdndDataReader::offers(const std::string& target)
{
    if (!m_connection)
        return false;
    // With onlyIfExists, a name the server never interned gives none and no new atom, since no
    // source can have offered it.
    const xcb_atom_t wanted = internAtom(m_connection, target, true);
    const auto& types = offeredTypes();
    return wanted != XCB_ATOM_NONE && std::find(types.begin(), types.end(), wanted) != types.end();
}

// Computed once and cached. The types come from the enter message unless the source said they are
// in its XdndTypeList; that list is read up to maximumOfferedTypes 32-bit items, and if it is
// missing or malformed, the enter message's types stay.
const std::vector<xcb_atom_t>& XdndDataReader::offeredTypes()
{
    if (m_offered)
        return *m_offered;
    m_offered = m_drop.types;
    if (!m_drop.typesInList)
        return *m_offered;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, 0, m_drop.source, internAtom(m_connection, "XdndTypeList"), XCB_ATOM_ATOM, 0,
            maximumOfferedTypes),
        nullptr));
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The value's length is in bytes, so 12 bytes give 3 atoms.
        m_offered->assign(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
    }
    return *m_offered;
}

std::optional<Bytes> XdndDataReader::read(const std::string& target)
{
    // Cleared so lastFailure() speaks of this read only.
    m_failure.reset();
    if (!m_connection || m_cancelled < 0)
        return fail(ReadFailure::unreadable, target, "no connection to the X server");
    if (!offers(target))
        return fail(ReadFailure::unreadable, target, "the drag's source does not offer it");
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return fail(ReadFailure::sourceGone, target, "the drag's source is gone");
    // Told when the owner's window goes, as it does with its program: checked, since it may be gone.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (auto* error = xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, owner->owner, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        return fail(ReadFailure::sourceGone, target, "the drag's source is gone");
    }
    // Destroyed when read() returns on any path, success or failure.
    RequestorWindow requestor(m_connection, m_root);
    // The stall clock starts here, after the owner checks.
    Wait wait { m_connection, m_cancelled, owner->owner, m_stallLimit };
    return convert(target, requestor.id(), wait);
}

std::optional<Bytes> XdndDataReader::convert(const std::string& target, xcb_window_t requestor, Wait& wait)
{
    // Uses the drop's own timestamp; the target atom exists, since offers() found it.
    xcb_convert_selection(
        m_connection, requestor, m_selection, internAtom(m_connection, target, true), m_property, m_drop.time);
    // Matches only the answer for this requestor and selection; other SelectionNotify events are
    // dropped.
    const auto outcome = wait.next([&](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        return notify.requestor == requestor && notify.selection == m_selection;
    });
    switch (outcome) {
    case Wait::Outcome::arrived:
        break;
    case Wait::Outcome::sourceGone:
        return fail(ReadFailure::sourceGone, target, "the drag's source went before it answered");
    case Wait::Outcome::stalled:
        return fail(ReadFailure::stalled, target, "the drag's source did not answer for " + durationText(m_stallLimit));
    case Wait::Outcome::connectionLost:
        return fail(ReadFailure::unreadable, target, "the connection to the X server broke");
    case Wait::Outcome::cancelled:
        return fail(ReadFailure::cancelled, target, "the read was cancelled");
    }
    // A none property is the source's refusal.
    if (reinterpret_cast<const xcb_selection_notify_event_t*>(wait.event.get())->property == XCB_ATOM_NONE)
        return fail(ReadFailure::refused, target, "the drag's source refused to convert it");
    // Deleted as read: where the source announces pieces, that asks for the first.
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, 1, requestor, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0,
            std::uint32_t(m_maximumBytes / 4 + 1)),
        nullptr));
    // A null reply is a broken connection; type NONE means the source answered without writing the
    // property.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return fail(ReadFailure::refused, target, "the drag's source answered without the data");
    const auto length = std::size_t(xcb_get_property_value_length(reply.get()));
    const auto* value = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    // An INCR value is the source's lower bound on the size, one 32-bit item.
    if (reply->type == m_incremental) {
        // At least this many bytes will come.
        std::uint32_t announced = 0;
        // Otherwise `announced` stays 0, which only means nothing is reserved ahead.
        if (reply->format == 32 && length >= 4)
            std::memcpy(&announced, value, 4);
        if (announced > m_maximumBytes)
            return fail(ReadFailure::tooLarge, target,
                "the drag's source announced " + std::to_string(announced) + " bytes, more than the "
                    + std::to_string(m_maximumBytes) + " a drop may hold");
        // Reading the INCR property deleted it, which tells the source to send the first piece.
        return readPieces(target, requestor, announced, wait);
    }
    // The request asked for maximumBytes/4+1 four-byte units, up to 4 bytes past the limit. With a
    // 10-byte limit, 12 bytes are asked for: an 11-byte value fails on length, and a 20-byte one
    // leaves bytes_after at 8.
    if (reply->bytes_after > 0 || length > m_maximumBytes)
        return fail(ReadFailure::tooLarge, target,
            "more than the " + std::to_string(m_maximumBytes) + " bytes a drop may hold");
    return Bytes(value, value + length);
}

std::optional<Bytes> XdndDataReader::readPieces(
    const std::string& target, xcb_window_t requestor, std::size_t announced, Wait& wait)
{
    Bytes whole;
    whole.reserve(announced);
    // Counts non-empty pieces, for the debug log only.
    int pieces = 0;
    // Appended to failure reasons, for example " after 3145728 of 5000000 bytes".
    const auto soFar
        = [&] { return " after " + std::to_string(whole.size()) + " of " + std::to_string(announced) + " bytes"; };
    for (;;) {
        // Each new piece restarts the stall clock, so a slow but steady source is never given up
        // on.
        const auto outcome = wait.next([&](const xcb_generic_event_t& event) {
            if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            return notify.window == requestor && notify.atom == m_property && notify.state == XCB_PROPERTY_NEW_VALUE;
        });
        switch (outcome) {
        case Wait::Outcome::arrived:
            break;
        case Wait::Outcome::sourceGone:
            return fail(ReadFailure::sourceGone, target, "the drag's source went" + soFar());
        case Wait::Outcome::stalled:
            return fail(ReadFailure::stalled, target,
                "no piece came from the drag's source for " + durationText(m_stallLimit) + soFar());
        case Wait::Outcome::connectionLost:
            return fail(ReadFailure::unreadable, target, "the connection to the X server broke" + soFar());
        case Wait::Outcome::cancelled:
            return fail(ReadFailure::cancelled, target, "the read was cancelled" + soFar());
        }
        // Deleted as read, which asks for the next piece.
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 1, requestor, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                std::uint32_t((m_maximumBytes - whole.size()) / 4 + 1)),
            nullptr));
        if (!reply)
            return fail(ReadFailure::unreadable, target, "the connection to the X server broke" + soFar());
        // The request asked for the room left plus up to 4 bytes, so `whole` never grows past
        // m_maximumBytes.
        const auto length = std::size_t(xcb_get_property_value_length(reply.get()));
        // An empty piece ends the transfer.
        if (length == 0 && reply->bytes_after == 0) {
            osLog(dropLog, LogType::debug,
                "Read the dropped " + target + ": " + std::to_string(whole.size()) + " bytes in "
                    + std::to_string(pieces) + " pieces");
            return whole;
        }
        // With a 10-byte limit and 8 bytes held, one unit (4 bytes) is asked for; a 3-byte piece
        // gives length 3 > 2, so the read fails as tooLarge.
        if (reply->bytes_after > 0 || length > m_maximumBytes - whole.size())
            return fail(ReadFailure::tooLarge, target,
                "more than the " + std::to_string(m_maximumBytes) + " bytes a drop may hold" + soFar());
        const auto* value = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
        whole.insert(whole.end(), value, value + length);
        ++pieces;
    }
}

// Records the failure for lastFailure(), logs it at the level its kind earns, and returns nothing,
// so callers can return its result directly.
std::optional<Bytes> XdndDataReader::fail(ReadFailure failure, const std::string& target, const std::string& reason)
{
    m_failure = failure;
    // A read cancelled is what its reader (a person, or a later drop) asked for, not a fault; a drop
    // too large is the limit at work, and a source that declines to hand its data over is that
    // program's choice: the person is told of both.
    if (failure == ReadFailure::cancelled)
        osLog(dropLog, LogType::info, "Stopped reading the dropped " + target + ": " + reason);
    else
        osLog(dropLog,
            failure == ReadFailure::tooLarge || failure == ReadFailure::refused ? LogType::info : LogType::error,
            "Could not read the dropped " + target + ": " + reason);
    return std::nullopt;
}

} // namespace platform::qt
