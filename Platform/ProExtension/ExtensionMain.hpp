#pragma once

#include "Platform/ProExtension/HostWindow.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class Bundle;
class ViewController;

// The key of the bundle's "NSExtension" dictionary that names the principal view controller's class.
inline constexpr const char* principalViewControllerClassKey = "ProExtensionPrincipalViewControllerClass";

// The class name the bundle's information dictionary gives under "NSExtension" →
// "ProExtensionPrincipalViewControllerClass"; nothing (logged) when it is missing or not a text.
std::optional<std::string> principalViewControllerClassName(const Bundle& bundle);

// The principal view controller of `bundle`, made by name through the class registry with its
// argument-free constructor (no interface file name, the main bundle); nothing (logged) when the
// name is missing, unknown or names something that is not a view controller. Main thread only.
std::shared_ptr<ViewController> makePrincipalViewController(const Bundle& bundle);

// Shows the controller's view in a host window around the host's current timeline and answers the
// window pair. Main thread only.
std::shared_ptr<HostWindow> presentPrincipalViewController(const std::shared_ptr<ViewController>& controller);

// Options of the extension process: `--screenshot FILE` writes a PNG of the panel window after
// `--screenshot-delay SECONDS` (default 3) and quits. Other arguments are left to the toolkit.
struct ExtensionMainOptions {
    std::optional<std::string> screenshotPath;
    double screenshotDelay = 3;

    // Nothing (logged) for a malformed option.
    static std::optional<ExtensionMainOptions> parse(int argc, char** argv);
};

// Writes a PNG of the panel window as the screen shows it now (drawn for the picture where no screen
// keeps it, as under the offscreen platform); false (logged) when it cannot.
bool writeScreenshot(HostWindow& window, const std::string& path);

// The extension process's entry point: makes the application, the principal view controller of the
// main bundle and its host window, then runs the application until its panel window closes or the
// process receives SIGTERM or SIGINT; either way the host window is closed (the panel tears down) and
// the status is 0. Where the main thread cannot come back to that end within stopSignalPatience of the
// signal, the process ends without it, status 0, its named hosts' sockets removed. When the display
// server goes away, from the making of the application object on, the same teardown follows and the
// status is displayLostExitStatus. Answers the process's exit status (1 when there is no principal view
// controller).
int ProExtensionMain(int argc, char** argv);

// The extension's exit status when its display server went away.
inline constexpr int displayLostExitStatus = qt::displayLostExitStatus;

} // namespace platform
