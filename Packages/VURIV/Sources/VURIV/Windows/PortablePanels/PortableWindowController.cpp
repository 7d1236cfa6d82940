/*
 * A window controller loaded from the widget bundle's "PortableWindowController" interface file,
 * whose outlets give it a toolbar, a close button, a contextual-actions button, a title field and
 * a content panel. makeWindow makes the window a FocusablePanel, and most setters reach it through
 * typedWindow, which stays null until the window is loaded, so before then they change nothing on
 * the panel. setContent hosts one view at a time pinned to the content panel, and windowDidLoad
 * skins the outlets. The buttons' actions arrive by selector through performAction.
 */
#include "VURIV/Windows/PortablePanels/PortableWindowController.hpp"

#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/WidgetBundle.hpp"
#include "VURIV/Windows/PortablePanels/FocusablePanel.hpp"

#include "MUVIcon/Action.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/Graphics/Layer.hpp"

namespace VURIV {

using namespace platform;

std::shared_ptr<PortableWindowController> PortableWindowController::make(const std::string& title)
{
    registerClasses(); // the interface file names the kit's classes
    auto controller = ModuleWindowController::make<PortableWindowController>(title);
    // Loading ran the setter's observer; the handler starts out empty without it.
    controller->m_contextualMenuHandler = nullptr;
    // Loading has run by now, so the title reaches both the title field and the panel.
    controller->setTitle(title);
    return controller;
}

std::shared_ptr<PortableWindowController> PortableWindowController::decode(const Coder& coder)
{
    auto controller = std::make_shared<PortableWindowController>(coder);
    // A decoded controller loads its window at once, unlike one from the constructors alone.
    controller->loadFromInterfaceFile();
    return controller;
}

// The title is not used here; make() sets it after loading.
PortableWindowController::PortableWindowController(const std::string&)
    : DarkWindowController("PortableWindowController", widgetBundle(), darkModeGray())
{
}

PortableWindowController::PortableWindowController(const Coder&)
    : DarkWindowController("PortableWindowController", widgetBundle(), darkModeGray())
{
}

std::shared_ptr<Window> PortableWindowController::makeWindow(const Rect& contentRect)
{
    // The panel is titled and resizable.
    return FocusablePanel::make(contentRect, { StyleMask::titled | StyleMask::resizable });
}

std::shared_ptr<FocusablePanel> PortableWindowController::typedWindow()
{
    // isWindowLoaded is checked first so that asking never loads the window; a window that is not
    // a FocusablePanel also gives null.
    return isWindowLoaded() ? std::dynamic_pointer_cast<FocusablePanel>(window()) : nullptr;
}

void PortableWindowController::setContextualMenuHandler(MenuHandler handler)
{
    m_contextualMenuHandler = std::move(handler);
    // Before loading there is no button; windowDidLoad then calls this with null, which hides it.
    if (m_contextualActionsButton)
        m_contextualActionsButton->setHidden(!m_contextualMenuHandler);
}

void PortableWindowController::setToolbarBackgroundColor(std::optional<Color> color)
{
    m_toolbarBackgroundColor = std::move(color);
    if (m_toolbarView) {
        // Layer-backing comes first so that layer() has a layer to color; nullopt is passed on and
        // clears the color.
        m_toolbarView->setWantsLayer(true);
        if (auto layer = m_toolbarView->layer())
            layer->setBackgroundColor(m_toolbarBackgroundColor);
    }
}

std::string PortableWindowController::title() const
{
    return m_titleField ? m_titleField->stringValue() : std::string();
}

void PortableWindowController::setTitle(const std::string& title)
{
    if (m_titleField)
        m_titleField->setStringValue(title);
    if (auto panel = typedWindow())
        panel->setTitle(title);
}

bool PortableWindowController::needsKeyFocus()
{
    auto panel = typedWindow();
    return panel && panel->needsKeyFocus();
}

void PortableWindowController::setNeedsKeyFocus(bool needs)
{
    if (auto panel = typedWindow())
        panel->setNeedsKeyFocus(needs);
}

FloatingWindowMode PortableWindowController::floatingMode()
{
    // Checked before window() so that reading the mode never loads the window; an unloaded window
    // reads as normal.
    if (!isWindowLoaded() || !window())
        return FloatingWindowMode::normal;
    return window()->level() == WindowLevel::floating ? FloatingWindowMode::floating : FloatingWindowMode::normal;
}

void PortableWindowController::setFloatingMode(FloatingWindowMode mode)
{
    if (!isWindowLoaded() || !window())
        return;
    window()->setLevel(mode == FloatingWindowMode::floating ? WindowLevel::floating : WindowLevel::normal);
}

void PortableWindowController::setContentViewController(const std::shared_ptr<ViewController>& controller)
{
    // The window controller's own content handling would replace the window's whole content.
    m_contentViewController = controller;
    // A null controller is only stored; the hosted view stays.
    if (controller)
        setContent(controller->view());
}

void PortableWindowController::setContent(const std::shared_ptr<View>& view)
{
    // Only the first subview is compared: showing the view already hosted adds no constraints and
    // leaves the window's size alone.
    if (m_contentPanel && view && !m_contentPanel->subviews().empty() && m_contentPanel->subviews().front() == view)
        return;
    // Runs even for a null view, so setContent(nullptr) empties the content panel.
    removeContent();
    if (m_contentPanel && view) {
        m_contentPanel->addSubview(view);
        // Pinned on all four edges with zero inset at default-high priority, so the view follows
        // the panel's size.
        QRVKUtils::addEqualEdgesConstraintsToSuperview(*view, LayoutPriorities::defaultHigh, 0);
    }
    if (auto panel = typedWindow(); panel && view)
        panel->setContentSize({ view->frame().size.width + 20, view->frame().size.height + 35 });
}

void PortableWindowController::setResizable(bool resizable)
{
    if (auto panel = typedWindow())
        panel->setResizable(resizable);
}

void PortableWindowController::windowDidLoad()
{
    // The base runs first; it connects the outlets the steps below use.
    DarkWindowController::windowDidLoad();
    // Hides the contextual button, and also drops any handler set before the window loaded.
    setContextualMenuHandler(nullptr);
    if (auto panel = typedWindow())
        panel->updateSkin();
    if (m_titleField)
        m_titleField->setTextColor(MUVUtils::MUVColor::textColor());
    if (m_closeButton) {
        m_closeButton->setButtonType(ButtonType::momentaryChange);
        m_closeButton->setImageScaling(ImageScaling::scaleProportionallyUpOrDown);
        m_closeButton->setImage(MUVIcon::Action::closeButton());
        m_closeButton->setAlternateImage(MUVIcon::Action::closeButtonDown());
    }
    if (m_contextualActionsButton) {
        m_contextualActionsButton->setKind(PanelButton::Kind::contextualAction);
        m_contextualActionsButton->applyKind();
    }
    setToolbarBackgroundColor(MUVUtils::MUVColor::buttonDarkHighlightColor());
    // The panel starts out asking for key focus.
    if (auto panel = typedWindow())
        panel->setNeedsKeyFocus(true);
}

void PortableWindowController::handleContextualActionsButton(const std::shared_ptr<ActionSender>& sender)
{
    // A sender that is not a PanelButton, such as a menu item, falls back to the outlet.
    auto button = std::dynamic_pointer_cast<PanelButton>(sender);
    if (!button)
        button = m_contextualActionsButton;
    if (!button)
        return;
    // The menu is placed at the button's last mouse event; without one nothing pops up.
    auto event = button->mouseEvent();
    if (!event || !m_contextualMenuHandler)
        return;
    // The handler builds the menu on each press; a null menu pops up nothing.
    auto menu = m_contextualMenuHandler();
    if (!menu)
        return;
    Menu::popUpContextMenu(menu, *event, button.get());
    // Turned off afterwards so the button does not stay pressed, and redrawn to show it.
    button->setState(ControlStateValue::off);
    button->setNeedsDisplay(true);
}

void PortableWindowController::handleCloseButton(const std::shared_ptr<ActionSender>&)
{
    // Calls WindowController's close directly, not the DarkWindowController one that close()
    // forwards to.
    WindowController::close();
}

bool PortableWindowController::setOutlet(const std::string& name, const OutletValue& value)
{
    // Built once and shared by every instance: each outlet name maps to the member it fills.
    static const OutletTable<PortableWindowController> outlets {
        { "toolbarView", &PortableWindowController::m_toolbarView },
        { "closeButton", &PortableWindowController::m_closeButton },
        { "contextualActionsButton", &PortableWindowController::m_contextualActionsButton },
        { "titleField", &PortableWindowController::m_titleField },
        { "contentPanel", &PortableWindowController::m_contentPanel },
    };
    // Names not in the table go to the base controller.
    return outlets.set(*this, name, value) || DarkWindowController::setOutlet(name, value);
}

bool PortableWindowController::respondsToAction(const std::string& selector) const
{
    // The selectors the close and contextual-actions buttons send; any other goes to the base.
    return selector == "handleCloseButton:" || selector == "handleContextualActionsButton:"
        || DarkWindowController::respondsToAction(selector);
}

bool PortableWindowController::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    // Each selector it handles returns true.
    if (selector == "handleCloseButton:") {
        handleCloseButton(sender);
        return true;
    }
    if (selector == "handleContextualActionsButton:") {
        handleContextualActionsButton(sender);
        return true;
    }
    return DarkWindowController::performAction(selector, sender);
}

} // namespace VURIV
