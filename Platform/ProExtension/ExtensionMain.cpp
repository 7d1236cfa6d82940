#include "Platform/ProExtension/ExtensionMain.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/ProExtension/FCPXHost.hpp"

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
    auto host = ProExtensionHostSingleton();
    auto window = HostWindow::make(controller->view(), host ? host->timeline() : nullptr);
    window->show();
    return window;
}

int ProExtensionMain(int, char**)
{
    auto application = Application::shared();
    auto controller = makePrincipalViewController(*Bundle::main());
    if (!controller)
        return 1;
    auto window = presentPrincipalViewController(controller);
    // Closing the host's panel window ends the extension, as the host ending its session would.
    auto observer = NotificationCenter::defaultCenter()->addObserver(WindowNotification::willClose,
        window->panelWindow().get(), nullptr, [application](const Notification&) { application->stop(); });
    application->run();
    window->close();
    return 0;
}

} // namespace platform
