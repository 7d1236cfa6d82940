#pragma once

// Private to Platform/Qt.

#include "Platform/Qt/AppKit/MimeDataImpl.hpp"
#include "Platform/Qt/AppKit/XdndDataReader.hpp"

#include <QAbstractNativeEventFilter>

#include <memory>
#include <optional>
#include <string>

namespace platform::qt {

// Hears the drag messages of other programs on the toolkit's X connection before the toolkit handles
// them, so that the drop handler knows the drop it is in: its source, time and offered types. One per
// application, installed by watchXdndDrops; main thread only.
class XdndDropWatcher final : public QAbstractNativeEventFilter {
public:
    XdndDropWatcher(xcb_connection_t* connection, std::string displayName);

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

    // The drop whose message is being handled, once: the toolkit hands the drop to the window while it
    // handles that message.
    std::optional<XdndDrop> takeDrop();
    const std::string& displayName() const { return m_displayName; }

private:
    std::string m_displayName;
    xcb_atom_t m_enter;
    xcb_atom_t m_position;
    xcb_atom_t m_drop;
    XdndDrop m_current;
    xcb_timestamp_t m_positionTime = XCB_CURRENT_TIME;
    bool m_dropped = false;
};

// Starts watching drops on X11 (once per application); nothing off X11.
void watchXdndDrops();
// The watcher, where one runs.
XdndDropWatcher* xdndDropWatcher();

// What a drop from another program on X11 offers: the types as the toolkit lists them, and the data
// read by an XdndDataReader of its own for each type the source offers under its own name (the rest,
// which the toolkit converts from X's own text and image targets, through the toolkit). Lives for the
// drop's handling.
class XdndDropData final : public IncomingSource {
public:
    XdndDropData(const QMimeData& data, std::string displayName, XdndDrop drop);
    ~XdndDropData() override;

    std::vector<std::string> identifiers() const override { return m_toolkit.identifiers(); }
    std::vector<IncomingItem> urlItems() const override;
    std::optional<Bytes> data(const std::string& identifier) const override;

private:
    XdndDataReader& reader() const;

    const QMimeData& m_data;
    MimeDataSource m_toolkit;
    std::string m_displayName;
    XdndDrop m_drop;
    mutable std::unique_ptr<XdndDataReader> m_reader;
};

} // namespace platform::qt
