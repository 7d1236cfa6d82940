#include "Platform/Qt/AppKit/ProgramWindows.hpp"

#include "Platform/Qt/AppKit/Detail/Xcb.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstring>
#include <optional>
#include <string>

namespace platform::qt {

using detail::XcbReply;

namespace {

    std::optional<std::string> wmClass(xcb_connection_t* connection, xcb_window_t window)
    {
        const auto cookie = xcb_get_property(connection, false, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
        if (!reply || reply->format != 8 || xcb_get_property_value_length(reply.get()) <= 0)
            return std::nullopt;
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
            std::size_t(xcb_get_property_value_length(reply.get())));
    }

    // The program's WM_CLASS as the toolkit marks its windows, read off a window it makes for the
    // purpose (the toolkit's rule for it is its own).
    const std::optional<std::string>& programClass(xcb_connection_t* connection)
    {
        static const std::optional<std::string> known = [connection] {
            QWindow probe;
            probe.create();
            return wmClass(connection, xcb_window_t(probe.winId()));
        }();
        return known;
    }

    // The windows a window manager lists as its clients, or the root's children where none does.
    std::vector<xcb_window_t> topLevelWindows(xcb_connection_t* connection, xcb_window_t root)
    {
        std::vector<xcb_window_t> windows;
        if (const auto list = detail::internAtom(connection, "_NET_CLIENT_LIST", true); list != XCB_ATOM_NONE) {
            const auto cookie = xcb_get_property(connection, false, root, list, XCB_ATOM_WINDOW, 0, 4096);
            XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
            if (reply && reply->format == 32) {
                const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
                windows.assign(first, first + xcb_get_property_value_length(reply.get()) / 4);
                if (!windows.empty())
                    return windows;
            }
        }
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
        if (tree) {
            const auto* first = xcb_query_tree_children(tree.get());
            windows.assign(first, first + xcb_query_tree_children_length(tree.get()));
        }
        return windows;
    }

    void addServerWindows(std::vector<GlobalRect>& shown)
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        auto* connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return;
        const auto& ours = programClass(connection);
        if (!ours)
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const double scale
            = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1;
        for (const auto window : topLevelWindows(connection, root)) {
            XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || wmClass(connection, window) != ours)
                continue;
            XcbReply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
            XcbReply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
                connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
            if (geometry && place)
                shown.push_back(
                    { place->dst_x / scale, place->dst_y / scale, geometry->width / scale, geometry->height / scale });
        }
    }

} // namespace

std::vector<GlobalRect> shownProgramWindows()
{
    std::vector<GlobalRect> shown;
    if (!ensureApplication())
        return shown;
    // This process's, also those the server has not shown yet.
    for (auto* window : QGuiApplication::topLevelWindows())
        if (window->isVisible()) {
            const auto geometry = window->geometry();
            shown.push_back(
                { double(geometry.x()), double(geometry.y()), double(geometry.width()), double(geometry.height()) });
        }
    addServerWindows(shown);
    return shown;
}

bool windowManagerRuns()
{
    if (!ensureApplication())
        return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    auto* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    // Asked at each activation of a window. The atom, once the server has one, stays; the window the
    // root named last time is asked again beside the root, in the same round trip, since a manager
    // that ends may leave the root naming it while it is gone.
    static xcb_atom_t check = XCB_ATOM_NONE;
    static xcb_window_t lastNamed = XCB_WINDOW_NONE;
    if (check == XCB_ATOM_NONE)
        check = detail::internAtom(connection, "_NET_SUPPORTING_WM_CHECK", true);
    if (check == XCB_ATOM_NONE)
        return false;
    const auto ask = [&](xcb_window_t window) {
        return xcb_get_property(connection, false, window, check, XCB_ATOM_WINDOW, 0, 1);
    };
    const auto named = [&](xcb_get_property_cookie_t cookie) -> xcb_window_t {
        // A window that is gone answers with an error, read here: left to the toolkit's event
        // stream, it would reach the toolkit at every activation.
        xcb_generic_error_t* error = nullptr;
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, &error));
        XcbReply<xcb_generic_error_t> failed(error);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return XCB_WINDOW_NONE;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto askedRoot = ask(root);
    const auto askedLast = lastNamed != XCB_WINDOW_NONE ? std::optional(ask(lastNamed)) : std::nullopt;
    const xcb_window_t current = named(askedRoot);
    xcb_window_t itself = askedLast ? named(*askedLast) : XCB_WINDOW_NONE;
    if (current != lastNamed) {
        lastNamed = current;
        itself = current != XCB_WINDOW_NONE ? named(ask(current)) : XCB_WINDOW_NONE;
    }
    // A manager that ended leaves the root's property behind; its window, which names itself, goes.
    return current != XCB_WINDOW_NONE && itself == current;
}

} // namespace platform::qt
