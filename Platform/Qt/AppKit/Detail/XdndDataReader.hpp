#pragma once

#include "Platform/Qt/AppKit/MimePayload.hpp"

#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::qt {

// A drop from another program on X11, as its messages named it: the source's window, the drop's
// time, and the types the source offered (in the enter message, or in its window's XdndTypeList);
// and the window it was dropped on.
struct XdndDrop {
    xcb_window_t source = XCB_WINDOW_NONE;
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    std::vector<xcb_atom_t> types;
    bool typesInList = false;
    xcb_window_t target = XCB_WINDOW_NONE;
};

// Reads the data of one drop from another program as the X selection hands it over, in pieces (INCR)
// where the source sends it so. Each conversion waits for as long as the source makes progress and
// gives up only when nothing comes for `stallLimit`, when the source refuses or goes, or when more
// than `maximumBytes` arrive (or are announced); each failure is logged with its reason. Blocks the
// calling thread while it reads, until cancel() is called from any other thread. Any thread; one
// thread at a time.
//
// It reads on an X connection of its own with a requestor window of its own. Events of the toolkit's
// connection are read by the toolkit's own thread and reach this process only through its event loop:
// waiting for a piece there means spinning a nested loop (where repaints, input and a second drop run
// in the middle of this one) or reaching into the toolkit's private queue. Its own connection gives
// the read an event stream that it can wait on with a bound, and takes away with it whatever a source
// sends after the read gave up.
class XdndDataReader {
public:
    // How long a read waits for the source's next piece: a source busy elsewhere (under load, the
    // toolkit's own reader gave up after five seconds) still hands its drop over, and one that stopped
    // holds the drop no longer.
    static constexpr std::chrono::milliseconds defaultStallLimit = std::chrono::seconds(10);
    // The most bytes a drop may carry: far past the editor's largest documents, while a source cannot
    // make the panel hold more than that of its own.
    static constexpr std::size_t maximumDropBytes = std::size_t(256) << 20;
    // The most types read of a source's XdndTypeList: more than any source offers (a few dozen), so a
    // longer list is read no further.
    static constexpr std::uint32_t maximumOfferedTypes = 1024;

    // `displayName` empty: the display the environment names.
    XdndDataReader(const std::string& displayName, XdndDrop drop,
        std::chrono::milliseconds stallLimit = defaultStallLimit, std::size_t maximumBytes = maximumDropBytes);
    ~XdndDataReader();
    XdndDataReader(const XdndDataReader&) = delete;
    XdndDataReader& operator=(const XdndDataReader&) = delete;

    // Whether the source offered the target (a type's name: a MIME type, or an X target such as
    // UTF8_STRING).
    bool offers(const std::string& target);
    // The source's data converted to the target; nothing, with lastFailure(), where it could not be read.
    std::optional<Bytes> read(const std::string& target);
    std::optional<ReadFailure> lastFailure() const { return m_failure; }
    // Ends a read in progress, and any later one, with `cancelled`. Any thread.
    void cancel();

private:
    struct Wait;
    std::optional<Bytes> convert(const std::string& target, xcb_window_t requestor, Wait& wait);
    std::optional<Bytes> readPieces(
        const std::string& target, xcb_window_t requestor, std::size_t announced, Wait& wait);
    std::optional<Bytes> fail(ReadFailure failure, const std::string& target, const std::string& reason);
    const std::vector<xcb_atom_t>& offeredTypes();

    xcb_connection_t* m_connection = nullptr;
    // Written by cancel(): wakes a read waiting for the source.
    int m_cancelled = -1;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    XdndDrop m_drop;
    std::chrono::milliseconds m_stallLimit;
    std::size_t m_maximumBytes;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_incremental = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    std::optional<std::vector<xcb_atom_t>> m_offered;
    std::optional<ReadFailure> m_failure;
};

} // namespace platform::qt
