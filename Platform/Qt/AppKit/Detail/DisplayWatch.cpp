#include "Platform/Qt/AppKit/Detail/DisplayWatch.hpp"

#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Log/NeverDestroyed.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"
#include "Platform/Qt/Graphics/Detail/GuiApplication.hpp"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QString>

#include <dlfcn.h>
#include <glib.h>
#include <xcb/xcb.h>
// Last: Xlib's macros would rename the toolkit's names.
#include <X11/Xlib.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

namespace platform::qt {

namespace {

    struct State {
        // Set by whichever way sees the break first, on any thread.
        std::atomic<bool> wentAway { false };
        // The rest: main thread only.
        bool said = false;
        bool readingMessages = false;
        bool watchingConnection = false;
        xcb_connection_t* connection = nullptr;
        std::function<void()> leaveLoops;
        std::function<void()> end;
        QtMessageHandler toolkitMessageHandler = nullptr;
    };

    // Reached from Xlib's handlers on any thread and from the toolkit's warnings during the static
    // objects' destruction.
    State& state()
    {
        static NeverDestroyed<State> instance;
        return *instance;
    }

    // The one place every way leads to. Main thread.
    void foundLost(int error)
    {
        auto& s = state();
        s.wentAway = true;
        if (std::exchange(s.said, true))
            return;
        osLog(OSLog { "com.muvola.platform", "AppKit" }, LogType::error,
            "The display server went away (the X connection broke, error " + std::to_string(error)
                + "): the program ends");
        // Its teardown would still talk to the display (the drawing context's).
        keepApplicationAtFinish();
        if (s.leaveLoops)
            s.leaveLoops();
    }

    int connectionError()
    {
        auto* connection = state().connection;
        const int error = connection ? xcb_connection_has_error(connection) : 0;
        return error ? error : XCB_CONN_ERROR;
    }

    // Looked at before each turn of the main thread's GLib loop, which the toolkit's event loop runs
    // on. Its priority is above the toolkit's sources, and a ready source keeps those of lower priority
    // from being looked at: once the connection is seen broken, the toolkit's own X source, which would
    // end the process, is not dispatched again.
    struct ConnectionWatch {
        GSource source;
        xcb_connection_t* connection;

        static gboolean broken(GSource* source)
        {
            return xcb_connection_has_error(reinterpret_cast<ConnectionWatch*>(source)->connection) != 0;
        }
        static gboolean prepare(GSource* source, gint* timeout)
        {
            *timeout = -1;
            return broken(source);
        }
        static gboolean dispatch(GSource* source, GSourceFunc, gpointer)
        {
            foundLost(xcb_connection_has_error(reinterpret_cast<ConnectionWatch*>(source)->connection));
            return G_SOURCE_CONTINUE;
        }
    };

    // Looked at before each event is handed on: within one turn the toolkit's X source hands on the
    // events it read before the break, and a drag's own filter asks the broken connection where the
    // pointer is and uses the reply it does not get. Once the connection broke, what the display sent
    // is dropped and the loss found as by the watch; the loops are then left as from between turns.
    class EventWatch final : public QObject {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (!event->spontaneous())
                return false;
            const int error = xcb_connection_has_error(state().connection);
            if (!error)
                return false;
            foundLost(error);
            return true;
        }
    };

    void stayAfterBrokenDisplay(Display*, void*) { }

    // Found inside code that cannot go on from here. Another thread wakes the main thread, which ends
    // the program, and must not end it under it; but it may hold Xlib's lock on the display (Xlib's
    // handlers run under it), on which the main thread's end could wait for good: it waits no longer
    // than the finish would, then ends the process itself.
    void foundInside()
    {
        auto& s = state();
        s.wentAway = true;
        if (!isMainThread()) {
            DispatchQueue::main()->async([] { foundLost(connectionError()); });
            std::this_thread::sleep_for(finishPatience);
            std::_Exit(displayLostExitStatus);
        }
        foundLost(connectionError());
        if (auto end = s.end) {
            // Does not return.
            end();
        }
    }

    // An Xlib call found the connection broken. Xlib ends the process after this handler, but for the
    // exit handler above, which returns; the call then fails, and so do the calls after it, some by
    // crashing on the request they are refused. The first to find the break does not go on: the
    // program ends there. Found after the watch, the program already ends through its usual finish,
    // and the call fails.
    int noteBrokenDisplay(Display*)
    {
        if (!isMainThread() || !state().said)
            foundInside();
        return 0;
    }

    // The toolkit writes this just before it ends the process itself.
    void readToolkitMessage(QtMsgType type, const QMessageLogContext& where, const QString& message)
    {
        auto& s = state();
        if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")))
            foundInside();
        if (s.toolkitMessageHandler)
            s.toolkitMessageHandler(type, where, message);
    }

    // The toolkit's drag asks where the pointer is at each move and uses the answer unlooked at: when
    // the display goes while the question is on its way, after every look above, the drag would go on
    // with none. The first to find the break there does not go on: the program ends there, as from
    // Xlib's handler. Found after the watch, the call fails as it would have.
    void noteUnansweredPointer(xcb_connection_t* connection)
    {
        if (connection == state().connection && xcb_connection_has_error(connection)
            && (!isMainThread() || !state().said))
            foundInside();
    }

} // namespace

} // namespace platform::qt

// In place of libxcb's, for the toolkit's calls too: the executables export it (CMakeLists.txt).
extern "C" xcb_query_pointer_reply_t* xcb_query_pointer_reply(
    xcb_connection_t* connection, xcb_query_pointer_cookie_t cookie, xcb_generic_error_t** error)
{
    using Reply = xcb_query_pointer_reply_t* (*)(xcb_connection_t*, xcb_query_pointer_cookie_t, xcb_generic_error_t**);
    static const auto reply = reinterpret_cast<Reply>(dlsym(RTLD_NEXT, "xcb_query_pointer_reply"));
    auto* answer = reply(connection, cookie, error);
    if (!answer)
        platform::qt::noteUnansweredPointer(connection);
    return answer;
}

namespace platform::qt {

void DisplayWatch::watchToolkitMessages()
{
    auto& s = state();
    if (std::exchange(s.readingMessages, true))
        return;
    s.toolkitMessageHandler = qInstallMessageHandler(readToolkitMessage);
}

void DisplayWatch::watchConnection(std::function<void()> leaveLoops)
{
    auto& s = state();
    if (std::exchange(s.watchingConnection, true))
        return;
    s.leaveLoops = std::move(leaveLoops);
    // Where the application object was made first (for fonts), its warnings from now on.
    watchToolkitMessages();
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    s.connection = x11->connection();
    static GSourceFuncs functions { ConnectionWatch::prepare, ConnectionWatch::broken, ConnectionWatch::dispatch,
        nullptr, nullptr, nullptr };
    auto* watch = reinterpret_cast<ConnectionWatch*>(g_source_new(&functions, sizeof(ConnectionWatch)));
    watch->connection = x11->connection();
    g_source_set_priority(&watch->source, G_PRIORITY_HIGH);
    g_source_attach(&watch->source, g_main_context_default());
    // The context holds it from here; destroying it there frees it.
    g_source_unref(&watch->source);
    // The application's filters run the last installed first, and a drag installs its own as it
    // starts: the event watch is put in front again before each turn of any loop, nested ones too. A
    // child of the application object, it goes before the connection it reads.
    auto* events = new EventWatch(qGuiApp);
    const auto putFirst = [events] { qGuiApp->installEventFilter(events); };
    putFirst();
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, events, putFirst);
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, events, putFirst);
    }
    // Gone before the application object, whose connection it reads; left when the display went
    // away, since a turn of the toolkit's loop would then end the process.
    onFinishBackgroundWork([watch] {
        if (!state().wentAway)
            g_source_destroy(&watch->source);
    });
    if (auto* display = x11->display()) {
        // In place of the toolkit's own, which ends the process.
        XSetIOErrorHandler(noteBrokenDisplay);
        XSetIOErrorExitHandler(display, stayAfterBrokenDisplay, nullptr);
    }
}

bool DisplayWatch::lost()
{
    return state().wentAway;
}

void DisplayWatch::setEnd(std::function<void()> end)
{
    state().end = std::move(end);
}

} // namespace platform::qt
