/*
 * Keeps the system clipboard in step with the program's own copies and notices copies made
 * elsewhere. A single state record holds the data it last set, through a guarded pointer that goes
 * null when Qt frees that data, plus a flag raised by the clipboard's `changed` signal. It
 * connects to that signal the first time the clipboard is reached. Setting items lowers the flag
 * and silences the signal during its own call; taking items hands back foreign contents once per
 * change.
 */
#include "Platform/Qt/AppKit/Clipboard.hpp"

#include "Platform/Qt/AppKit/Detail/MimeDataImpl.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace platform::qt {

namespace {

    // Shared by both calls and by the signal handler; all of it is touched only on the main
    // thread.
    struct ClipboardState {
        QPointer<QMimeData> ours;
        bool connected = false;
        bool settingOurs = false;
        bool foreignPending = false;
    };

    ClipboardState& state()
    {
        static ClipboardState state;
        return state;
    }

    QClipboard* clipboard()
    {
        if (!QGuiApplication::instance())
            return nullptr;
        auto* clipboard = QGuiApplication::clipboard();
        auto& s = state();
        // Connects at most once; until then, anything already on the clipboard counts as a pending
        // foreign change.
        if (clipboard && !s.connected) {
            s.connected = true;
            // Whatever was there before we looked counts as foreign.
            s.foreignPending = clipboard->mimeData() && !clipboard->mimeData()->formats().isEmpty();
            QObject::connect(clipboard, &QClipboard::changed, [](QClipboard::Mode mode) {
                if (mode == QClipboard::Clipboard && !state().settingOurs)
                    state().foreignPending = true;
            });
        }
        return clipboard;
    }

} // namespace

void setClipboardItems(std::vector<OutgoingItem> items)
{
    auto* board = clipboard();
    if (!board)
        return;
    auto& s = state();
    // The clipboard takes ownership of the data, and `ours` only watches it.
    auto* data = new OutgoingMimeData(std::move(items));
    // Raised during the call, so any `changed` signal it emits is not taken as a foreign copy.
    s.settingOurs = true;
    board->setMimeData(data, QClipboard::Clipboard);
    s.settingOurs = false;
    s.ours = data;
    s.foreignPending = false;
}

std::optional<std::vector<IncomingItem>> takeForeignClipboardItems()
{
    auto* board = clipboard();
    if (!board)
        return std::nullopt;
    auto& s = state();
    if (!s.foreignPending)
        return std::nullopt;
    s.foreignPending = false;
    const QMimeData* data = board->mimeData(QClipboard::Clipboard);
    // The clipboard still holds what this program set, so there is nothing foreign to report.
    if (data && data == s.ours.data())
        return std::nullopt;
    // An empty list, unlike `nullopt`, reports that a change happened and left nothing behind.
    if (!data)
        return std::vector<IncomingItem> {};
    return MimeDataSource(*data).items();
}

} // namespace platform::qt
