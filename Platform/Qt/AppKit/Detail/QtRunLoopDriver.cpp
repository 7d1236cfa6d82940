#include "Platform/Qt/AppKit/Detail/QtRunLoopDriver.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Qt/AppKit/Detail/DisplayWatch.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <functional>

namespace platform::qt {

namespace {

    int millisecondsUntil(const DispatchTime& deadline)
    {
        auto remaining = deadline.uptime - DispatchTime::now().uptime;
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
        return int(std::clamp<long long>(ms, 0, INT_MAX / 2));
    }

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

    WakeReceiver context { [this] { service(); } }; // owns the wakes and the timer; lives on the main thread
    QTimer timer;
    std::atomic<bool> pending { false };
    bool lostHandled = false;

    Impl()
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &context, [this] { service(); });
        // The first driver is the process's, which lives as long as the process.
        DisplayWatch::watchConnection([this] { leaveLoops(); });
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

    // Main thread, the display gone: every loop is left and the run loop waits on its own from now on,
    // since a turn of the toolkit's loop would end the process.
    void leaveLoops()
    {
        lostHandled = true;
        timer.stop();
        RunLoop::main().setDriver(nullptr);
        RunLoop::main().stop();
        QCoreApplication::exit(1);
    }
};

QtRunLoopDriver::QtRunLoopDriver()
    : m_impl(std::make_unique<Impl>())
{
}

QtRunLoopDriver::~QtRunLoopDriver() = default;

void QtRunLoopDriver::wake()
{
    // One queued call at a time is enough: it drains everything that arrived before it runs.
    if (m_impl->pending.exchange(true))
        return;
    try {
        QCoreApplication::postEvent(&m_impl->context, new QEvent(Impl::WakeReceiver::wakeType()));
    } catch (...) {
        // Not posted (memory ran out): the next wake posts again, else no wake ever would.
        m_impl->pending = false;
        throw;
    }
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
