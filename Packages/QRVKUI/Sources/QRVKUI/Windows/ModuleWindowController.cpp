/*
 * Loads a window's content from an interface file, searching the given bundle, then the main
 * bundle, then the kit's bundle, and wraps the first view it finds in a new window with this
 * controller as delegate. The m_isClosed flag ensures the became-visible and will-close
 * notifications are each posted once per showing, whether the window is shown, made key, closed,
 * or ended as a sheet. Optional observers of application activity float the window while the
 * application is active. The utility panel variant adds its own title, a transparent title bar,
 * and that floating behaviour once loading is done.
 */
#include "QRVKUI/Windows/ModuleWindowController.hpp"

#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#ifndef MUV_RESOURCE_ROOT
#define MUV_RESOURCE_ROOT ""
#endif

namespace QRVKUI {

std::shared_ptr<platform::Bundle> kitBundle()
{
    // The kit's own bundle is the last place searched for an interface file.
    return platform::InterfaceFile::moduleBundle("QRVKUI", MUV_RESOURCE_ROOT);
}

// The background colour waits in m_pendingBackgroundColor until a window exists.
ModuleWindowController::ModuleWindowController(
    std::string windowNibName, std::shared_ptr<platform::Bundle> bundle, std::optional<platform::Color> backgroundColor)
    : m_nibName(std::move(windowNibName))
    , m_bundle(std::move(bundle))
    , m_pendingBackgroundColor(backgroundColor)
{
}

ModuleWindowController::ModuleWindowController(std::shared_ptr<platform::Window> window)
    : platform::WindowController(std::move(window))
{
}

ModuleWindowController::~ModuleWindowController()
{
    // Removes the activity observers so the notification centre keeps none once the controller is
    // gone.
    removeObservers();
}

void ModuleWindowController::loadFromInterfaceFile()
{
    // Each bundle is searched only if the one before it gave no path. With no bundle given, the
    // search starts at the main bundle.
    std::optional<std::filesystem::path> path;
    if (m_bundle)
        path = platform::InterfaceFile::pathInBundle(*m_bundle, m_nibName);
    if (!path)
        path = platform::InterfaceFile::pathInBundle(*platform::Bundle::main(), m_nibName);
    if (!path) {
        auto kit = kitBundle();
        QRVKUtils::Log::debug(
            "Failed to find " + m_nibName + " in Bundles, trying in " + (kit ? kit->bundlePath().string() : ""));
        if (kit)
            path = platform::InterfaceFile::pathInBundle(*kit, m_nibName);
    }
    // When the file is found nowhere, the method returns without making a window.
    if (!path)
        return;
    std::shared_ptr<platform::View> content;
    try {
        auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
        // The controller is passed as the file's owner. The first instantiated object that is a
        // view becomes the content; the other objects are ignored.
        for (auto& object : platform::InterfaceFile::load(*path).instantiate(self))
            if ((content = std::dynamic_pointer_cast<platform::View>(object)))
                break;
    } catch (const std::exception& error) {
        // A failed load is logged, and no window is made.
        QRVKUtils::Log::error("Failed to load " + m_nibName, std::string(error.what()));
        return;
    }
    if (!content)
        return;
    // The window's content area takes the size of the content view's frame.
    auto window = makeWindow(platform::Rect({ 0, 0 }, content->frame().size));
    window->setContentView(content);
    // Becomes null if the controller is not a WindowDelegate.
    window->setDelegate(std::dynamic_pointer_cast<platform::WindowDelegate>(shared_from_this()));
    setWindow(window);
    // An empty pending colour keeps any colour already set with setBackgroundColor. windowDidLoad
    // then puts the colour on the window.
    if (m_pendingBackgroundColor)
        m_backgroundColor = m_pendingBackgroundColor;
    windowDidLoad();
}

std::shared_ptr<platform::Window> ModuleWindowController::makeWindow(const platform::Rect& contentRect)
{
    return platform::Window::make(contentRect,
        { platform::StyleMask::titled | platform::StyleMask::closable | platform::StyleMask::resizable
            | platform::StyleMask::miniaturizable });
}

std::string ModuleWindowController::autosaveName() const
{
    return m_autosaveName.value_or(className());
}

void ModuleWindowController::setDynamicFloatingLevel(bool on)
{
    // The flag is stored whether observers are added or removed.
    m_dynamicFloatingLevel = on;
    if (!on) {
        removeObservers();
        return;
    }
    // One pair of observers however often this is set; they go with the controller.
    if (!m_appNotificationObservers.empty())
        return;
    auto center = platform::NotificationCenter::defaultCenter();
    // The observers hold only a weak reference, so they never keep the controller alive.
    std::weak_ptr<ModuleWindowController> weak = std::static_pointer_cast<ModuleWindowController>(shared_from_this());
    auto level = [weak](platform::WindowLevel level) {
        auto controller = weak.lock();
        // Does nothing after the controller is gone or before its window has loaded.
        if (!controller || !controller->isWindowLoaded())
            return;
        controller->window()->setLevel(level);
    };
    // The window floats while the application is active and returns to the normal level when it
    // resigns.
    m_appNotificationObservers.push_back(center->addObserver(applicationDidBecomeActiveNotification, nullptr, nullptr,
        [level](const platform::Notification&) { level(platform::WindowLevel::floating); }));
    m_appNotificationObservers.push_back(center->addObserver(applicationDidResignActiveNotification, nullptr, nullptr,
        [level](const platform::Notification&) { level(platform::WindowLevel::normal); }));
}

void ModuleWindowController::removeObservers()
{
    auto center = platform::NotificationCenter::defaultCenter();
    for (auto& observer : m_appNotificationObservers)
        center->removeObserver(observer);
    // Clearing the list lets a later setDynamicFloatingLevel(true) add a fresh pair.
    m_appNotificationObservers.clear();
}

void ModuleWindowController::setBackgroundColor(std::optional<platform::Color> color)
{
    m_backgroundColor = color;
    // Before the window loads the colour is only stored; windowDidLoad applies it.
    if (isWindowLoaded())
        window()->setBackgroundColor(color);
}

std::string ModuleWindowController::preferredNibName() const
{
    const std::string name = className();
    const auto dot = name.rfind('.');
    // Keeps the part after the last dot: "QRVKUI.QVTableView" gives "QVTableView", and a name
    // without a dot is kept whole.
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

void ModuleWindowController::closeAction(const std::shared_ptr<platform::ActionSender>&)
{
    close(platform::ModalResponse::OK);
}

bool ModuleWindowController::isVisible()
{
    return isWindowLoaded() && window()->isVisible();
}

void ModuleWindowController::toggleVisible()
{
    // The base close is used here, not the return-code overload, so a sheet is not ended through
    // its parent.
    if (isVisible())
        platform::WindowController::close();
    else
        show();
}

void ModuleWindowController::postVisibility(const char* name)
{
    platform::NotificationCenter::defaultCenter()->post(name, window());
}

void ModuleWindowController::sendShowWindowEvent()
{
    // Posts only when a window marked closed is now visible, and clears the mark, so a second call
    // before the next close posts nothing.
    if (isWindowLoaded() && window()->isVisible() && m_isClosed) {
        postVisibility(windowDidBecomeVisibleNotification);
        m_isClosed = false;
    }
}

void ModuleWindowController::sendCloseWindowEvent()
{
    // Posts once per showing: the mark keeps a second call from posting again.
    if (isWindowLoaded() && !m_isClosed) {
        postVisibility(windowWillCloseNotification);
        m_isClosed = true;
    }
}

void ModuleWindowController::saveFrame()
{
    if (isWindowLoaded())
        window()->saveFrameUsingName(autosaveName());
}

void ModuleWindowController::close(platform::ModalResponse returnCode)
{
    if (!isWindowLoaded())
        return;
    auto window = this->window();
    // A sheet ends through its parent with the return code, and posts the close notice here unless
    // it was already posted.
    if (auto parent = window->sheetParent()) {
        parent->endSheet(window, returnCode);
        if (!m_isClosed) {
            postVisibility(windowWillCloseNotification);
            m_isClosed = true;
        }
        return;
    }
    // When this controller is the window's delegate, windowWillClose then saves the frame and
    // posts the notice.
    window->close();
}

void ModuleWindowController::showWindow()
{
    if (!isWindowLoaded()) {
        QRVKUtils::Log::error("Window is nil");
        return;
    }
    auto window = this->window();
    // Uses the frame saved under the autosave name if there is one; otherwise the window is
    // centred.
    if (!window->setFrameUsingName(autosaveName()))
        window->center();
    platform::WindowController::showWindow();
    // Runs after the base has shown the window, so the visibility check can pass.
    sendShowWindowEvent();
}

void ModuleWindowController::windowDidLoad()
{
    platform::WindowController::windowDidLoad();
    auto window = this->window();
    if (auto content = window->contentView())
        content->setWantsLayer(true);
    window->setBackgroundColor(backgroundColor());
    // The handler hears loaded only after the content is layer-backed and the background is set.
    notify(Event::loaded);
}

void ModuleWindowController::notify(Event event)
{
    if (m_windowEventHandler)
        m_windowEventHandler(event);
}

void ModuleWindowController::windowDidBecomeKey(platform::Window& window)
{
    QRVKUtils::Log::debug(window.title());
    // Becoming key also counts as being shown, which covers windows shown without showWindow.
    sendShowWindowEvent();
    notify(Event::open);
}

void ModuleWindowController::windowWillClose(platform::Window&)
{
    // A window already marked closed, such as an ended sheet, saves no frame and reports no close.
    if (m_isClosed)
        return;
    // The frame is saved before the close notice is posted.
    saveFrame();
    if (isWindowLoaded()) {
        postVisibility(windowWillCloseNotification);
        m_isClosed = true;
    }
    notify(Event::close);
}

void ModuleWindowController::windowDidResize(platform::Window&)
{
    notify(Event::resize);
}

std::shared_ptr<platform::UndoManager> ModuleWindowController::windowWillReturnUndoManager(platform::Window&)
{
    // A window controller ends the responder chain, so this never asks the window back.
    return m_customUndoManager ? m_customUndoManager : undoManager();
}

bool ModuleWindowController::respondsToAction(const std::string& selector) const
{
    // "close:" is handled by this controller itself; every other action goes to the base.
    return selector == "close:" || platform::WindowController::respondsToAction(selector);
}

bool ModuleWindowController::performAction(
    const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender)
{
    if (selector == "close:") {
        closeAction(sender);
        return true;
    }
    return platform::WindowController::performAction(selector, sender);
}

// MARK: UtilityPanelWindowController

UtilityPanelWindowController::UtilityPanelWindowController(std::string title)
    : ModuleWindowController("UtilityPanelWindowController", kitBundle(), std::nullopt)
    , m_title(std::move(title))
{
}

UtilityPanelWindowController::UtilityPanelWindowController(
    std::string windowNibName, std::shared_ptr<platform::Bundle> bundle)
    : ModuleWindowController(std::move(windowNibName), std::move(bundle), std::nullopt)
{
}

void UtilityPanelWindowController::windowDidLoad()
{
    // The base goes first, so the handler hears loaded before the title and title bar change.
    ModuleWindowController::windowDidLoad();
    auto window = this->window();
    // An empty title keeps the title from the interface file.
    if (!m_title.empty())
        window->setTitle(m_title);
    window->setTitlebarAppearsTransparent(true);
    // Called after loading, when the controller is already held by a shared pointer, which the
    // observers' weak reference needs.
    setDynamicFloatingLevel(true);
}

void UtilityPanelWindowController::setContentViewController(const std::shared_ptr<platform::ViewController>& controller)
{
    ModuleWindowController::setContentViewController(controller);
    // The window's content size takes the size of the controller's view frame.
    if (isWindowLoaded() && controller)
        window()->setContentSize(controller->view()->frame().size);
}

} // namespace QRVKUI
