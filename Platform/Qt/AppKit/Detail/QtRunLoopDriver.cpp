#include "Platform/Qt/AppKit/Detail/QtRunLoopDriver.hpp"

#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/Qt/Graphics/Detail/GuiApplication.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <glib.h>
#include <unistd.h>
#include <xcb/xcb.h>
// Last: Xlib's macros would rename the toolkit's names.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <string>

namespace platform::qt {

namespace {

    int millisecondsUntil(const DispatchTime& deadline)
    {
        auto remaining = deadline.uptime - DispatchTime::now().uptime;
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
        return int(std::clamp<long long>(ms, 0, INT_MAX / 2));
    }

    std::atomic<bool> displayWentAway { false };

    // Xlib, on a call that finds the connection broken, would end the process after its handler; the
    // call fails instead, and the main thread's watch ends the program.
    int noteBrokenDisplay(Display*)
    {
        displayWentAway = true;
        return 0;
    }

    void stayAfterBrokenDisplay(Display*, void*) { }

} // namespace

struct QtRunLoopDriver::Impl {
    // Receives the wakes as posted events: Qt deletes an event on the thread that handles it, while a
    // queued functor call is released by whichever of the two threads lets go of it last, through a
    // reference count ThreadSanitizer cannot see in the uninstrumented Qt, so its captures would read
    // as freed under the main thread's feet.
    class WakeReceiver final : public QObject {
    public:
        explicit WakeReceiver(std::function<void()> onWake)
            : m_onWake(std::move(onWake))
        {
        }

        static QEvent::Type wakeType()
        {
            static const auto type = QEvent::Type(QEvent::registerEventType());
            return type;
        }

    protected:
        // Only wakes are posted here; the event itself is left unread.
        void customEvent(QEvent*) override { m_onWake(); }

    private:
        std::function<void()> m_onWake;
    };

    // Looks at the toolkit's X connection before each turn of the main thread's GLib loop, which the
    // toolkit's event loop runs on. Its priority is above the toolkit's sources, and a ready source
    // keeps those of lower priority from being looked at: once the connection is seen broken, the
    // toolkit's own X source, which would end the process, is not dispatched again.
    struct DisplayWatch {
        GSource source;
        xcb_connection_t* connection;
        Impl* driver;

        static gboolean broken(GSource* source)
        {
            return xcb_connection_has_error(reinterpret_cast<DisplayWatch*>(source)->connection) != 0;
        }
        static gboolean prepare(GSource* source, gint* timeout)
        {
            *timeout = -1;
            return broken(source);
        }
        static gboolean dispatch(GSource* source, GSourceFunc, gpointer)
        {
            auto* watch = reinterpret_cast<DisplayWatch*>(source);
            watch->driver->displayLost(xcb_connection_has_error(watch->connection));
            return G_SOURCE_CONTINUE;
        }
    };

    WakeReceiver context { [this] { service(); } }; // owns the wakes and the timer; lives on the main thread
    QTimer timer;
    std::atomic<bool> pending { false };
    bool lostHandled = false;
    std::function<void()> endInsideToolkit;

    static inline Impl* installed = nullptr; // the process's driver, which lives as long as the process
    static inline QtMessageHandler toolkitMessageHandler = nullptr;

    Impl()
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &context, [this] { service(); });
        if (!installed) {
            installed = this;
            watchDisplay();
        }
    }

    void service()
    {
        pending.store(false);
        RunLoop::main().drain();
        armTimer();
    }

    void armTimer()
    {
        if (auto next = RunLoop::main().nextTimerDeadline())
            timer.start(millisecondsUntil(*next));
        else
            timer.stop();
    }

    void watchDisplay()
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection())
            return;
        static GSourceFuncs functions { DisplayWatch::prepare, DisplayWatch::broken, DisplayWatch::dispatch, nullptr,
            nullptr, nullptr };
        auto* watch = reinterpret_cast<DisplayWatch*>(g_source_new(&functions, sizeof(DisplayWatch)));
        watch->connection = x11->connection();
        watch->driver = this;
        g_source_set_priority(&watch->source, G_PRIORITY_HIGH);
        g_source_attach(&watch->source, g_main_context_default());
        // Gone before the application object, whose connection it reads; left when the display went
        // away, since a turn of the toolkit's loop would then end the process.
        onFinishBackgroundWork([watch] {
            if (!displayWentAway)
                g_source_destroy(&watch->source);
        });
        if (auto* display = x11->display()) {
            XSetIOErrorHandler(noteBrokenDisplay);
            XSetIOErrorExitHandler(display, stayAfterBrokenDisplay, nullptr);
        }
        toolkitMessageHandler = qInstallMessageHandler(readToolkitMessage);
    }

    // Main thread: every loop is left and the run loop waits on its own from now on, since a turn of
    // the toolkit's loop would end the process.
    void displayLost(int error)
    {
        displayWentAway = true;
        if (lostHandled)
            return;
        lostHandled = true;
        osLog(OSLog { "com.muvola.platform", "AppKit" }, LogType::error,
            "The display server went away (the X connection broke, error " + std::to_string(error)
                + "): the program ends");
        timer.stop();
        keepApplicationAtFinish();
        RunLoop::main().setDriver(nullptr);
        RunLoop::main().stop();
        QCoreApplication::exit(1);
    }

    // The toolkit says this just before it ends the process itself: its X source found the connection
    // broken in a turn of its loop that began before the watch could see it.
    static void readToolkitMessage(QtMsgType type, const QMessageLogContext& where, const QString& message)
    {
        if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"))) {
            displayWentAway = true;
            if (!isMainThread()) {
                // The main thread's watch ends the program; this thread must not end it under it.
                for (;;)
                    pause();
            }
            if (installed && installed->endInsideToolkit) {
                installed->displayLost(1);
                // Does not return: the toolkit's loop, which this runs in, cannot be left.
                installed->endInsideToolkit();
            }
        }
        if (toolkitMessageHandler)
            toolkitMessageHandler(type, where, message);
    }
};

QtRunLoopDriver::QtRunLoopDriver()
    : m_impl(std::make_unique<Impl>())
{
}

QtRunLoopDriver::~QtRunLoopDriver() = default;

bool QtRunLoopDriver::displayLost()
{
    return displayWentAway;
}

void QtRunLoopDriver::setDisplayLostEnd(std::function<void()> end)
{
    if (Impl::installed)
        Impl::installed->endInsideToolkit = std::move(end);
}

void QtRunLoopDriver::wake()
{
    // One queued call at a time is enough: it drains everything that arrived before it runs.
    if (m_impl->pending.exchange(true))
        return;
    QCoreApplication::postEvent(&m_impl->context, new QEvent(Impl::WakeReceiver::wakeType()));
}

void QtRunLoopDriver::runFor(double seconds, const std::function<bool()>& stopRequested)
{
    auto deadline = DispatchTime::now() + std::max(seconds, 0.0);
    // Work queued before the loop started runs at once.
    m_impl->service();
    QEventLoop loop;
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    deadlineTimer.setTimerType(Qt::PreciseTimer);
    bool expired = false;
    QObject::connect(&deadlineTimer, &QTimer::timeout, &loop, [&] { expired = true; });
    deadlineTimer.start(millisecondsUntil(deadline));
    for (bool first = true; !expired && !(stopRequested && stopRequested()) && !m_impl->lostHandled; first = false) {
        // Events that came in are handled once even when the time was up before the first look.
        const bool late = DispatchTime::now() >= deadline;
        if (late && !first)
            break;
        // Otherwise blocks until an event arrives: a wake, a timer, the deadline or input.
        loop.processEvents(late ? QEventLoop::AllEvents : QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
}

} // namespace platform::qt
