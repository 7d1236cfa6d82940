#include "Platform/Qt/Graphics/Detail/GuiApplication.hpp"

#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"

#include <QApplication>
#include <QThreadPool>

#include <cerrno>
#include <cstdlib>
#include <future>

namespace platform::qt {

namespace {

    // Set once the program has finished and its application object is gone; none is made again.
    bool applicationFinished = false;
    bool applicationKept = false;

    // The toolkit splits a large fill or image conversion over its global pool and waits for every part,
    // also for one whose thread could not start (short of threads or address space): it would wait for
    // good, inside an ordinary paint. It runs the parts in line only on a pool thread, so the pool's
    // threads are started here, each held until all are, and kept: no later paint needs a new one.
    void keepToolkitPoolThreads()
    {
        auto* pool = QThreadPool::globalInstance();
        pool->setExpiryTimeout(-1);
        std::promise<void> allStarted;
        auto started = allStarted.get_future().share();
        // Each part held until every start has returned, so that each takes a thread of its own.
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([started] { started.wait(); });
        allStarted.set_value();
    }

} // namespace

bool ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return true;
    if (!isMainThread() || applicationFinished)
        return false;
    // Without a display the offscreen platform draws everything the same way.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The browser engine of the web views shares its drawing context with the application; it has
    // to be asked for before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The application object keeps references to argc and argv for its whole life. The program's own
    // name is the application's: windows without a title of their own (an alert) show it.
    static int argc = 1;
    static char* argv[] = { program_invocation_short_name, nullptr };
    // A widget application, so that menus and hosted editors work when windows come later.
    auto* application = new QApplication(argc, argv);
    // Windows come and go under the host's control; closing the last one must not end the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    keepToolkitPoolThreads();
    // Deleted when the program finishes, before static objects are destroyed: only then does the
    // toolkit end the threads it started itself (the browser engine's).
    onFinishBackgroundWork([application] {
        applicationFinished = true;
        if (!applicationKept)
            delete application;
    });
    return true;
}

void keepApplicationAtFinish()
{
    applicationKept = true;
}

} // namespace platform::qt
