/*
 * Makes and sets up the Qt application, gives the main run loop its Qt driver once, and passes
 * display-loss queries and the end callback through to DisplayWatch. ensureApplication keeps a
 * fixed order: it watches the toolkit's messages before the object is made, then makes the object,
 * then on the main thread sets up the driver and key handling.
 */
#include "Platform/Qt/AppKit/QtApplication.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/Qt/AppKit/Detail/DisplayWatch.hpp"
#include "Platform/Qt/AppKit/Detail/HeldKeyRepeat.hpp"
#include "Platform/Qt/AppKit/Detail/QtRunLoopDriver.hpp"
#include "Platform/Qt/Graphics/Detail/GuiApplication.hpp"

#include <QApplication>
#include <QGuiApplication>

namespace platform::qt {

bool ensureApplication()
{
    // Making the application object talks to the display, which may go away meanwhile.
    if (isMainThread() && !QCoreApplication::instance())
        DisplayWatch::watchToolkitMessages();
    // Returns false when no application object could be made or found, and then nothing below
    // runs.
    if (!ensureGuiApplication())
        return false;
    if (isMainThread()) {
        installRunLoopDriver();
        detail::askForDetectableKeyRepeat();
        detail::watchKeyReleases();
    }
    return true;
}

void installRunLoopDriver()
{
    if (!QCoreApplication::instance() || !isMainThread())
        return;
    // Kept across calls, so a second call leaves the first driver in place.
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

bool displayWasLost()
{
    return DisplayWatch::lost();
}

DisplayLostEnd::DisplayLostEnd(std::function<void()> end)
{
    // Also called here, so an end installed before the application object exists still gets the
    // toolkit's messages.
    DisplayWatch::watchToolkitMessages();
    DisplayWatch::setEnd(std::move(end));
}

DisplayLostEnd::~DisplayLostEnd()
{
    DisplayWatch::setEnd(nullptr);
}

bool applicationIsActive()
{
    return QGuiApplication::instance() && QGuiApplication::focusWindow() != nullptr;
}

} // namespace platform::qt
