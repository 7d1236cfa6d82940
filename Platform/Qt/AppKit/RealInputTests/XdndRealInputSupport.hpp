#pragma once

// What the drag tests on a real X server share: the xcb helpers of the code under test, a window
// that only holds properties and receives selection events, and a document whose bytes show a piece
// lost, repeated or out of order.

#include "Platform/Qt/AppKit/Detail/Xcb.hpp"

#include <QByteArray>

#include <xcb/xcb.h>

namespace xdndtest {

using platform::qt::detail::internAtom;
using platform::qt::detail::XcbReply;

// A 1 × 1 input-only window of `connection` on its first screen: never seen, never in the way.
inline xcb_window_t makeHiddenWindow(xcb_connection_t* connection)
{
    auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}

// Bytes that differ with their place, so that a piece lost, repeated or out of order shows.
inline QByteArray documentOf(qsizetype size)
{
    QByteArray document(size, Qt::Uninitialized);
    char* bytes = document.data();
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 4093) % 26);
    return document;
}

} // namespace xdndtest
