#include "Platform/Qt/AppKit/QtApplication.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/Qt/AppKit/QtRunLoopDriver.hpp"

#include <QApplication>

#include <cstdlib>

namespace platform::qt {

bool ensureApplication()
{
    if (!QCoreApplication::instance()) {
        if (!isMainThread())
            return false;
        // Without a display the offscreen platform draws everything the same way.
        if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // The application object keeps references to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "muvola";
        static char* argv[] = { name, nullptr };
        new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    if (isMainThread())
        installRunLoopDriver();
    return true;
}

void installRunLoopDriver()
{
    if (!QCoreApplication::instance() || !isMainThread())
        return;
    static QtRunLoopDriver* driver = nullptr;
    if (driver)
        return;
    driver = new QtRunLoopDriver; // lives as long as the application object
    RunLoop::main().setDriver(driver);
    if (!isWidgetApplication())
        osLog(OSLog { "com.muvola.platform", "AppKit" }, LogType::error,
            "A GUI application object without widgets was made first; menus and text editors will not work");
}

bool isWidgetApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace platform::qt
