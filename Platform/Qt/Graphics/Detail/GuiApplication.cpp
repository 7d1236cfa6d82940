#include "Platform/Qt/Graphics/Detail/GuiApplication.hpp"

#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"

#include <QApplication>

#include <cerrno>
#include <cstdlib>

namespace platform::qt {

namespace {

    // Set once the program has finished and its application object is gone; none is made again.
    bool applicationFinished = false;
    bool applicationKept = false;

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
