#include "Platform/Qt/AppKit/Detail/HeldKeyRepeat.hpp"

#include <QGuiApplication>
#include <QKeyEvent>

#include <X11/XKBlib.h>

#include <map>

namespace platform::qt::detail {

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

bool repeatsHeldKey(const QKeyEvent& event, bool down)
{
    // The server's key codes of the keys down, with the time of their last press (milliseconds).
    static std::map<quint32, quint64> held;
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
