#include "Platform/ProExtension/ExtensionMain.hpp"

#include "Platform/Foundation/CLocaleNumber.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/ProExtension/FCPXHost.hpp"
#include "Platform/ProExtension/StopSignals.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace platform {

namespace {

    const OSLog& extensionLog()
    {
        static const OSLog log { "com.muvola.platform", "ProExtension" };
        return log;
    }

    void logError(const std::string& message)
    {
        osLog(extensionLog(), LogType::error, message);
        NSLog(message);
    }

    std::shared_ptr<HostWindow> makeHostWindow(const std::shared_ptr<ViewController>& controller)
    {
        auto host = ProExtensionHostSingleton();
        return HostWindow::make(controller->view(), host ? host->timeline() : nullptr);
    }

} // namespace

std::optional<std::string> principalViewControllerClassName(const Bundle& bundle)
{
    const Value* extension = bundle.objectForInfoDictionaryKey("NSExtension");
    const ValueDictionary* dictionary = extension ? extension->dictionaryValue() : nullptr;
    if (!dictionary) {
        logError("the bundle's information dictionary has no NSExtension dictionary");
        return std::nullopt;
    }
    auto found = dictionary->find(principalViewControllerClassKey);
    const std::string* name = found != dictionary->end() ? found->second.stringValue() : nullptr;
    if (!name || name->empty()) {
        logError(std::string("NSExtension names no ") + principalViewControllerClassKey);
        return std::nullopt;
    }
    return *name;
}

std::shared_ptr<ViewController> makePrincipalViewController(const Bundle& bundle)
{
    auto name = principalViewControllerClassName(bundle);
    if (!name)
        return nullptr;
    auto object = ClassRegistry::shared().makeObject(*name);
    auto controller = std::dynamic_pointer_cast<ViewController>(object);
    if (!controller && object)
        logError("the principal class " + *name + " is not a view controller");
    return controller;
}

std::shared_ptr<HostWindow> presentPrincipalViewController(const std::shared_ptr<ViewController>& controller)
{
    auto window = makeHostWindow(controller);
    window->show();
    return window;
}

std::optional<ExtensionMainOptions> ExtensionMainOptions::parse(int argc, char** argv)
{
    ExtensionMainOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++i]);
        };
        if (argument == "--screenshot") {
            auto path = value();
            if (!path || path->empty()) {
                osLog({ "com.quorvane", "Extension" }, LogType::error, "--screenshot needs a file path");
                return std::nullopt;
            }
            options.screenshotPath = *path;
        } else if (argument == "--screenshot-delay") {
            auto text = value();
            auto parsed = text ? cLocaleDouble(*text) : std::nullopt;
            double seconds = parsed.value_or(-1);
            if (!parsed || !(seconds >= 0) || seconds > 3600) {
                osLog(
                    { "com.quorvane", "Extension" }, LogType::error, "--screenshot-delay needs seconds from 0 to 3600");
                return std::nullopt;
            }
            options.screenshotDelay = seconds;
        }
        // Anything else belongs to the toolkit (Qt takes its own options) and is left alone.
    }
    return options;
}

bool writeScreenshot(HostWindow& window, const std::string& path)
{
    // The real window's pixels where a screen shows it; drawn for the picture where none does.
    auto picture = window.panelWindow()->grabContentFromScreen();
    if (!picture)
        picture = window.panelWindow()->renderContent();
    auto png = picture ? picture->representationUsingType(BitmapImageFileType::png) : std::nullopt;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!png || !file.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()))) {
        osLog({ "com.quorvane", "Extension" }, LogType::error, "Could not write the screenshot to " + path);
        return false;
    }
    return true;
}

int ProExtensionMain(int argc, char** argv)
{
    auto options = ExtensionMainOptions::parse(argc, argv);
    if (!options)
        return 2;
    // The window once shown, and whether an end has begun: held by value by the ends, one of which may
    // run from inside the toolkit's loop at any time while this function runs.
    auto window = std::make_shared<std::shared_ptr<HostWindow>>();
    auto ending = std::make_shared<bool>(false);
    // Every end's teardown.
    auto end = [window, ending](int exitStatus) {
        *ending = true;
        // What waits to be written (the preferences) goes first: closing the window talks to the
        // display, and a display found gone meanwhile by another thread, which holds the display's lock
        // while it waits for this end, ends the process before the end gets further.
        const auto began = std::chrono::steady_clock::now();
        beginFinishingBackgroundWork();
        // The finish's patience holds for the writes and the queues together.
        const auto written
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        if (*window)
            (*window)->close();
        // A picture may still be loading, a timer due: their work must not run under the static
        // objects' destruction.
        finishBackgroundWork(exitStatus, std::max(std::chrono::milliseconds(0), finishPatience - written));
        return exitStatus;
    };
    // Its display gone, the extension ends as when its window closes, but says that it did not end
    // well (a session manager restarts it). Found inside a turn of the toolkit's loop, which cannot be
    // left, the same teardown runs there, from the making of the application object on. Found there
    // again once an end runs below on this thread, the process ends at once: that end cannot go on
    // from here, and the toolkit would end the process under it.
    qt::DisplayLostEnd lostEnd([end, ending] {
        if (*ending)
            std::_Exit(displayLostExitStatus);
        std::exit(end(displayLostExitStatus));
    });
    auto application = Application::shared();
    // Stopped by a signal, the extension ends as when its window closes: the loop stops (once it runs)
    // and the teardown below runs, with status 0.
    stopOnTerminationSignals([application] { application->stop(); }, 0);
    auto controller = makePrincipalViewController(*Bundle::main());
    if (!controller)
        return 1;
    // Known to the ends before it shows: showing it starts the panel, whose teardown its closing is.
    *window = makeHostWindow(controller);
    (*window)->show();
    // Closing the host's panel window ends the extension, as the host ending its session would.
    auto observer = NotificationCenter::defaultCenter()->addObserver(WindowNotification::willClose,
        (*window)->panelWindow().get(), nullptr, [application](const Notification&) { application->stop(); });
    int status = 0;
    if (options->screenshotPath) {
        // A picture of the panel as it stands after the delay (time for a peer to connect), then quit.
        DispatchQueue::main()->asyncAfter(DispatchTime::now() + options->screenshotDelay, [&] {
            if (!writeScreenshot(**window, *options->screenshotPath))
                status = 1;
            application->stop();
        });
    }
    application->run();
    if (qt::displayWasLost())
        status = displayLostExitStatus;
    return end(status);
}

} // namespace platform
