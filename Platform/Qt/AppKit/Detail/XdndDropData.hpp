#pragma once

#include "Platform/Qt/AppKit/Detail/MimeDataImpl.hpp"
#include "Platform/Qt/AppKit/Detail/XdndDataReader.hpp"

#include <QAbstractNativeEventFilter>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::qt {

// Hears the drag messages of other programs on the toolkit's X connection before the toolkit handles
// them: what a drag offers (its source and types) and the time of its last move, and at its drop
// hands it to `onDrop` in the toolkit's place. One per application, installed by watchXdndDrops;
// main thread only.
class XdndDropWatcher final : public QAbstractNativeEventFilter {
public:
    // Takes a drop (true), or leaves it to the toolkit (false).
    using DropHandler = std::function<bool(const XdndDrop& drop)>;
    // Takes a move of the drag over the drop's target window to the pointer's place on the screen
    // (true), or leaves it to the toolkit (false).
    using MoveHandler = std::function<bool(const XdndDrop& drag, std::int16_t rootX, std::int16_t rootY)>;

    XdndDropWatcher(xcb_connection_t* connection, std::string displayName);

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

    void setDropHandler(DropHandler handler) { m_onDrop = std::move(handler); }
    void setMoveHandler(MoveHandler handler) { m_onMove = std::move(handler); }
    const std::string& displayName() const { return m_displayName; }
    xcb_connection_t* connection() const { return m_connection; }

    // Ends the toolkit's side of a drop it was not handed, as if the source had left.
    void endToolkitDrag(const XdndDrop& drop);
    // Answers the source's last move: the drop would be taken with `action` (an Xdnd action atom), or
    // refused with none; further moves wanted wherever the pointer goes.
    void answerMove(const XdndDrop& drag, xcb_atom_t action);
    // Tells the source that the drop has been handled (XdndFinished): taken with `action` (an Xdnd
    // action atom), or refused with none.
    void finishDrop(const XdndDrop& drop, xcb_atom_t action);

    xcb_atom_t copyAction() const { return m_copyAction; }
    xcb_atom_t moveAction() const { return m_moveAction; }
    xcb_atom_t linkAction() const { return m_linkAction; }

private:
    xcb_connection_t* m_connection;
    std::string m_displayName;
    xcb_atom_t m_enter;
    xcb_atom_t m_position;
    xcb_atom_t m_leave;
    xcb_atom_t m_drop;
    xcb_atom_t m_finished;
    xcb_atom_t m_status;
    xcb_atom_t m_copyAction;
    xcb_atom_t m_moveAction;
    xcb_atom_t m_linkAction;
    XdndDrop m_current;
    xcb_timestamp_t m_positionTime = XCB_CURRENT_TIME;
    DropHandler m_onDrop;
    MoveHandler m_onMove;
};

// Starts watching drops on X11 (once per application); nothing off X11.
void watchXdndDrops();
// The watcher, where one runs.
XdndDropWatcher* xdndDropWatcher();

// What a drop from another program on X11 offers: the types as the toolkit lists them, and the data
// read by an XdndDataReader of its own for each type the source offers under its own name (the rest,
// which the toolkit converts from X's own text and image targets, through the toolkit). Read on a
// thread of its own by load(), the bytes handed to the main thread. Made at the drop; when the last
// reference goes (the drop handled and its reads ended), tells the source the drop is finished, with
// the answer set, or as not taken where its reads ended without bytes (refused as too large,
// stalled, cancelled, failed) and none brought any: a source that offered a move then keeps what it
// dragged. Main thread only.
class XdndDropData final : public IncomingSource, public std::enable_shared_from_this<XdndDropData> {
public:
    XdndDropData(const QMimeData& data, XdndDropWatcher& watcher, XdndDrop drop);
    ~XdndDropData() override;

    std::vector<std::string> identifiers() const override;
    std::vector<IncomingItem> urlItems() const override;
    std::optional<Bytes> data(const std::string& identifier) const override;
    std::function<void()> load(
        const std::string& identifier, std::size_t maximumBytes, ReadCompletion completion) const override;

    // What the drop handler answered: the Xdnd action atom, none for a refusal.
    void setAnswer(xcb_atom_t action) { m_answer = action; }
    // The toolkit's drop data is not read past the drop's handling.
    void endToolkitReads() { m_data = nullptr; }

private:
    struct Read;
    XdndDataReader& reader() const;
    // The source's name of the type of `identifier`, where the source offers it under that name.
    std::optional<std::string> ownTarget(const std::string& identifier) const;

    const QMimeData* m_data;
    MimeDataSource m_toolkit;
    XdndDropWatcher& m_watcher;
    XdndDrop m_drop;
    xcb_atom_t m_answer = XCB_ATOM_NONE;
    // How the reads ended: with none bringing bytes and one failing, the drop is finished as not
    // taken, whatever the answer.
    mutable bool m_readFailed = false;
    mutable bool m_readDone = false;
    void readEnded(bool withBytes) const { (withBytes ? m_readDone : m_readFailed) = true; }
    mutable std::unique_ptr<XdndDataReader> m_reader;
};

} // namespace platform::qt
