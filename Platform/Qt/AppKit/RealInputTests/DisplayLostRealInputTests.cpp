// The display server going away under a running program, found each way it can be: the program hears
// of it in one line and ends through its own end, never through the toolkit's exit. Each case runs in
// a process of its own, whose display is stopped for good.
#include "Platform/Qt/AppKit/QtApplication.hpp"
#include "Platform/Qt/Graphics/Detail/GuiApplication.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <QAbstractEventDispatcher>
#include <QDrag>
#include <QEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <X11/Xlib.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace platform;

namespace {

enum class Finder {
    // The main loop waits when the server goes.
    mainLoop,
    // An Xlib call finds the connection broken first.
    xlibCall,
    // An Xlib call finds it once the main loop has.
    xlibCallAfterTheMainLoop,
    // The toolkit's own loop, which runs without GLib, finds it.
    toolkitLoopWithoutGLib,
    // An Xlib call on another thread finds it, and then one on the main thread waits for Xlib's lock
    // on the display, which the finding thread holds in Xlib's handler.
    xlibCallOnAnotherThread,
    // The server goes as the toolkit hands on a pointer move it read in a drag's loop, in the same
    // turn: the drag's filter would ask the broken connection about it.
    pointerMoveInADrag,
    // The same, once the program has looked at the move with the server still there: the drag asks
    // where the pointer is and gets no answer.
    pointerMoveInADragOnceLookedAt,
};

constexpr int endStatus = 5;
constexpr int returnedStatus = 4;

// Stops the server when the toolkit hands on the first pointer move once armed, and returns once the
// toolkit's connection has found it gone. Before each turn of a loop it goes in front of the
// application's other filters, a drag's among them: in front of the program's own where made after
// them, behind them where made before.
class StopOnPointerMove final : public QObject {
public:
    StopOnPointerMove()
    {
        const auto putFirst = [this] { qGuiApp->installEventFilter(this); };
        auto* dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, putFirst);
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, putFirst);
    }
    bool armed = false;
    bool stopped = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!armed || stopped || event->type() != QEvent::MouseMove)
            return false;
        stopped = true;
        test::RealDisplay::stop();
        // Its reader thread sees the server's end of the socket close.
        auto* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!xcb_connection_has_error(connection) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::fprintf(stderr, "the server stopped under a pointer move\n");
        return false;
    }
};

// A drag of the window's runs its loop; a pointer move is sent from inside it, and the server stops
// once the toolkit has read that move and flushed its connection, as it hands the move on.
void stopTheServerUnderADrag(QWindow& window, StopOnPointerMove& stop)
{
    // Held down on the window, as a drag starts.
    const QPoint centre = window.geometry().center();
    test::real::moveTo({ centre.x(), centre.y() });
    test::real::press();
    test::spinMainLoopUntil([] { return QGuiApplication::mouseButtons() == Qt::LeftButton; }, 20);
    QDrag drag(&window);
    auto* data = new QMimeData;
    data->setText(QStringLiteral("dragged"));
    drag.setMimeData(data);
    // Runs in the drag's loop.
    QTimer::singleShot(0, &window, [&] {
        stop.armed = true;
        test::real::moveTo({ centre.x() + 30, centre.y() + 30 });
    });
    drag.exec(Qt::CopyAction);
    std::fprintf(stderr, "the drag returned, the server %s\n", stop.stopped ? "stopped" : "running");
}

// The child's part: a program with a window shown loses its display. It says what it saw on standard
// error and ends, through the installed end (endStatus) or on its own (returnedStatus).
[[noreturn]] void loseTheDisplay(Finder finder)
{
    if (finder == Finder::toolkitLoopWithoutGLib)
        setenv("QT_NO_GLIB", "1", 1);
    test::LogCapture log;
    const auto isSaid = [&] { return log.contains("The display server went away"); };
    const auto said = [&] { return isSaid() ? "said" : "unsaid"; };
    qt::DisplayLostEnd end([&] {
        std::fprintf(stderr, "the end ran, the loss %s\n", said());
        std::_Exit(endStatus);
    });
    std::unique_ptr<StopOnPointerMove> stop;
    if (finder == Finder::pointerMoveInADragOnceLookedAt && qt::ensureGuiApplication())
        stop = std::make_unique<StopOnPointerMove>();
    if (!qt::ensureApplication())
        std::_Exit(1);
    if (finder == Finder::pointerMoveInADrag)
        stop = std::make_unique<StopOnPointerMove>();
    QWindow window;
    window.resize(100, 100);
    window.show();
    test::spinMainLoopUntil([&] { return window.isExposed(); }, 20);
    if (stop)
        stopTheServerUnderADrag(window, *stop);
    else
        test::RealDisplay::stop();
    const auto callXlib = [] {
        XSync(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display(), False);
        std::fprintf(stderr, "the call returned\n");
    };
    if (finder == Finder::xlibCall)
        callXlib();
    if (finder == Finder::xlibCallOnAnotherThread) {
        // Xlib's handler, ours behind a marker that says when a thread is inside it.
        static XIOErrorHandler watch = nullptr;
        static std::atomic<bool> inside { false };
        watch = XSetIOErrorHandler([](Display* display) {
            inside = true;
            return watch(display);
        });
        alarm(60); // a wait for ever ends the child by a signal
        std::thread(callXlib).detach();
        while (!inside)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::fprintf(stderr, "the main thread calls Xlib\n");
        callXlib();
    }
    test::spinMainLoopUntil(isSaid, 30);
    if (finder == Finder::xlibCallAfterTheMainLoop)
        callXlib();
    std::fprintf(stderr, "returned, the loss %s %s\n", qt::displayWasLost() ? "seen" : "unseen", said());
    std::_Exit(returnedStatus);
}

TEST(DisplayLostRealInputTest, EachWayOfFindingTheLossEndsTheProgramItself)
{
    MUV_REQUIRE_REAL_DISPLAY();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        Finder finder;
        int status;
        const char* output;
    };
    const Case cases[] = {
        { Finder::mainLoop, returnedStatus, "returned, the loss seen said" },
        // The call would not go on: Xlib refuses its requests from then on, and some of its calls crash.
        { Finder::xlibCall, endStatus, "the end ran, the loss said" },
        { Finder::xlibCallAfterTheMainLoop, returnedStatus, "the call returned\n(.|\n)*returned, the loss seen said" },
        // Only the toolkit's warning tells of it there; its text is what is matched.
        { Finder::toolkitLoopWithoutGLib, endStatus, "the end ran, the loss said" },
        // The finding thread waits for the end no longer than the finish would, then ends the process.
        { Finder::xlibCallOnAnotherThread, qt::displayLostExitStatus, "the main thread calls Xlib\n$" },
        // The move is not handed on; the drag's loop is left as from between two turns.
        { Finder::pointerMoveInADrag, returnedStatus,
            "the server stopped under a pointer move\n(.|\n)*the drag returned, the server stopped\n(.|\n)*returned, "
            "the loss seen said" },
        // The drag cannot go on without the answer: the program ends there.
        { Finder::pointerMoveInADragOnceLookedAt, endStatus,
            "the server stopped under a pointer move\n(.|\n)*the end ran, the loss said" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.finder));
        EXPECT_EXIT(loseTheDisplay(c.finder), ::testing::ExitedWithCode(c.status), c.output);
    }
}

} // namespace
