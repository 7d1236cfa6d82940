#include "Platform/Qt/AppKit/Detail/HeldKeyRepeat.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

// Last: Xlib's macros would rename the toolkit's names; its event type's, which this file uses, goes.
#include <X11/XKBlib.h>
#undef KeyRelease

#include <map>

namespace platform::qt::detail {

namespace {

    // The server's key codes of the keys down, with the time of their last press (milliseconds).
    std::map<quint32, quint64>& heldKeys()
    {
        static std::map<quint32, quint64> held;
        return held;
    }

    // Sees every event of the main thread's objects before they do: releases that go to a view which
    // takes its keys itself never reach a surface.
    class ReleaseWatch final : public QObject {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Key events go to windows and widgets, the state change to the application; an event
            // another thread posts (the run loop's wake) goes to none of them and is left unread. The
            // object is judged by the toolkit's own type records, without a member call of ours on
            // it: the web engine's objects, which pass here too, are built without the run-time type
            // records that UndefinedBehaviorSanitizer's check of such a call reads.
            if (watched != qGuiApp && !QWindow::staticMetaObject.cast(watched)
                && !QWidget::staticMetaObject.cast(watched))
                return false;
            if (event->type() == QEvent::KeyRelease) {
                if (const quint32 code = static_cast<QKeyEvent*>(event)->nativeScanCode())
                    heldKeys().erase(code);
            } else if (event->type() == QEvent::ApplicationStateChange
                && static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive) {
                heldKeys().clear();
            }
            return false;
        }
    };

} // namespace

void askForDetectableKeyRepeat()
{
    static bool asked = false;
    if (asked || !qGuiApp)
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    auto* display = x11 ? x11->display() : nullptr;
    if (!display)
        return;
    asked = true;
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    XFlush(display);
}

void watchKeyReleases()
{
    static bool watching = false;
    if (watching || !qGuiApp)
        return;
    watching = true;
    qGuiApp->installEventFilter(new ReleaseWatch(qGuiApp));
}

bool repeatsHeldKey(const QKeyEvent& event, bool down)
{
    auto& held = heldKeys();
    const quint32 code = event.nativeScanCode();
    // An event the program made itself, not the keyboard.
    if (code == 0)
        return false;
    if (!down) {
        held.erase(code);
        return false;
    }
    const quint64 time = event.timestamp();
    auto [at, added] = held.try_emplace(code, time);
    const bool repeats = !added && time >= at->second && time - at->second < 1000;
    at->second = time;
    return repeats;
}

} // namespace platform::qt::detail
