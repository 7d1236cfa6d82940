/*
 * Runs a search bar with two modes over one text field. In trigger mode every change to the field
 * goes to the delegate as a trigger and the field is emptied; in search mode the trimmed text goes
 * out as a remote search when the field's action fires or the search button is pressed.
 * viewDidLoad styles the buttons, makes the controller the field's delegate, starts in trigger
 * mode and gives the background view a drag handler. Selectors and outlets are resolved through
 * static tables, falling back to the base controller. SearchActionView owns a controller, adds its
 * view and registers itself as the container whose enabled state the controller reads.
 */
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/SearchActionViewController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/TriggerKeys.hpp"

#include "MUVIcon/Zuvavu.hpp"
#include "MUVUtils/Extensions/AppKit/PasteboardExtensions.hpp"
#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "QRVKUtils/Logging/Log.hpp"
#include "VURIV/Views/DragTarget/DragOutView.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Window.hpp"

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;
namespace Log = QRVKUtils::Log;

SearchActionViewController::SearchActionViewController()
    : ViewController("SearchActionViewController", moduleBundle())
{
}

SearchActionViewController::SearchActionViewController(const Coder& coder)
    : ViewController(coder, "SearchActionViewController", moduleBundle())
{
}

SearchActionViewController::~SearchActionViewController()
{
    // Detaches the controller from the field so the field makes no further delegate calls to it
    // once it is gone.
    if (searchField)
        searchField->setDelegate(nullptr);
}

void SearchActionViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (searchModeButton)
        searchModeButton->setToolTip(searchText);
    if (searchButton) {
        searchButton->setButtonType(ButtonType::momentaryChange);
        searchButton->setImage(MUVIcon::Zuvavu::search());
        searchButton->setAlternateImage(MUVIcon::Zuvavu::searchActive());
    }
    if (searchModeButton) {
        searchModeButton->setImage(MUVIcon::Zuvavu::search());
        searchModeButton->setAlternateImage(MUVIcon::Zuvavu::searchActive());
        searchModeButton->setImageSize(Size { 24, 24 });
    }
    if (triggerModeButton) {
        triggerModeButton->setImage(MUVIcon::Zuvavu::triggers());
        triggerModeButton->setAlternateImage(MUVIcon::Zuvavu::triggersActive());
        triggerModeButton->setImageSize(Size { 24, 24 });
        triggerModeButton->setToolTip(triggerText);
    }
    // shared_from_this needs the controller to be owned by a shared_ptr already; SearchActionView
    // makes it with make_shared before its view loads.
    auto self = std::static_pointer_cast<SearchActionViewController>(shared_from_this());
    if (searchField) {
        // The field takes no drops of its own, so drags over it are left to the background view's
        // handler below.
        searchField->unregisterDraggedTypes();
        searchField->setDelegate(self);
    }
    // Starting in trigger mode empties the field, shows the trigger placeholder and disables the
    // search button.
    setTriggerMode(true);
    if (backgroundView) {
        backgroundView->setTranslatesAutoresizingMaskIntoConstraints(true);
        backgroundView->setDragTypes(MUVUtils::PasteboardTypes::finalCutTypes());
        // The handler holds the controller weakly, so it never keeps it alive; once the controller
        // is gone every drag event is answered false.
        std::weak_ptr<SearchActionViewController> weak = self;
        backgroundView->setEventHandler([weak](const VURIV::DragTargetEvent& event) {
            auto controller = weak.lock();
            return controller && controller->handleDrag(event);
        });
    }
}

void SearchActionViewController::setTriggerMode(bool triggerMode)
{
    m_triggerMode = triggerMode;
    if (triggerModeButton)
        triggerModeButton->setState(triggerMode ? ControlStateValue::on : ControlStateValue::off);
    if (searchModeButton)
        searchModeButton->setState(triggerMode ? ControlStateValue::off : ControlStateValue::on);
    const std::string text = triggerMode ? triggerText : searchText;
    if (searchField) {
        // Each mode switch empties the field, so text typed in one mode is never sent in the
        // other.
        searchField->setStringValue({});
        searchField->setPlaceholderString(text);
        searchField->setToolTip(text);
    }
    if (searchButton) {
        searchButton->setToolTip(text);
        // A disabled panel (no main application) keeps its search button disabled in either mode.
        auto container = m_container.lock();
        // Enabled only in search mode, and then only with no container or an enabled one: search
        // mode with a disabled container gives false, trigger mode always gives false.
        searchButton->setEnabled(!triggerMode && (!container || container->isEnabled()));
    }
}

void SearchActionViewController::handleTriggerModeButton(const std::shared_ptr<ActionSender>& sender)
{
    auto button = senderAs<Responder>(sender);
    // Any sender other than the trigger mode button, a null one included, selects search mode.
    setTriggerMode(button && button == std::static_pointer_cast<Responder>(triggerModeButton));
    if (auto delegate = this->delegate())
        delegate->triggerModeChanged(*this);
    // Focus goes back to the field so typing can go on after a mode click; before the view loads
    // nothing is focused.
    auto window = isViewLoaded() ? view()->window() : nullptr;
    if (window && searchField)
        window->makeFirstResponder(searchField);
}

void SearchActionViewController::handleSearchTextFieldAction(const std::shared_ptr<ActionSender>&)
{
    Log::debug("Search", searchField ? searchField->stringValue() : std::string("nil"));
    search();
}

void SearchActionViewController::handleSearchButton(const std::shared_ptr<ActionSender>&)
{
    search();
}

void SearchActionViewController::search()
{
    if (!searchField)
        return;
    // Blanks around the words are no part of the search, and blanks alone are no search.
    const auto text = trimmingBlanksAndLineBreaks(searchField->stringValue());
    // Example: "  cat \n" becomes "cat" and is sent; a field of spaces alone becomes empty and
    // sends nothing.
    if (text.empty())
        return;
    if (auto delegate = m_delegate.lock())
        delegate->sendRemoteSearch(text);
}

void SearchActionViewController::controlTextDidChange(const Notification& notification)
{
    // In search mode the typed text stays in the field until search() sends it.
    if (!m_triggerMode)
        return;
    // Text fields post their notifications with themselves as a control.
    auto textField = std::dynamic_pointer_cast<TextField>(std::static_pointer_cast<Control>(notification.object));
    // An object that is not a text field ends the handling without a trigger or a clearing.
    if (!textField)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->actionTrigger(*this, textField->stringValue());
    // Emptying the field after handing the text over means each change delivers only what was
    // typed since the last one: typing "k" sends "k" and leaves the field empty.
    textField->setStringValue({});
}

bool SearchActionViewController::controlDoCommandBySelector(TextField& field, const std::string& selector)
{
    // Escape (cancelOperation:) in a non-empty field empties it and reports the command handled;
    // an empty field or any other selector returns false so the field's default handling runs.
    if (selector != "cancelOperation:" || field.stringValue().empty())
        return false;
    field.setStringValue({});
    return true;
}

void SearchActionViewController::restoreSearchField()
{
    if (!searchField)
        return;
    auto container = m_container.lock();
    // Enabled follows the container; with no container the field is enabled.
    searchField->setEnabled(container ? container->isEnabled() : true);
}

bool SearchActionViewController::handleDrag(const VURIV::DragTargetEvent& event)
{
    using Kind = VURIV::DragTargetEvent::Kind;
    switch (event.kind) {
    case Kind::dragEntered:
    case Kind::dragUpdated:
        // The field stays disabled for as long as a drag hovers over the view; dragExited or
        // dragComplete restores it.
        if (searchField)
            searchField->setEnabled(false);
        return true;
    case Kind::dragExited:
        restoreSearchField();
        return true;
    case Kind::dragComplete:
        // Every finished drag gives the field back, also one that is ignored here.
        restoreSearchField();
        if (event.info && !std::dynamic_pointer_cast<VURIV::DragOutView>(event.info->draggingSource())) {
            if (auto pasteboard = event.info->draggingPasteboard())
                (void)MUVUtils::toFCPXMLData(*pasteboard);
        }
        // The dropped material is not used: the drop is not reported as performed.
        return false;
    case Kind::mouseDown:
    case Kind::willMoveToWindow:
    case Kind::didMoveToWindow:
    case Kind::frameUpdated:
        return false;
    }
    // Reached only for a kind value outside the listed cases.
    return false;
}

namespace {

    const ActionTable<SearchActionViewController>& searchActions()
    {
        // Built once on first use; a function-local static's initialisation is thread-safe in C++.
        static const ActionTable<SearchActionViewController> table {
            { "handleTriggerModeButton:", &SearchActionViewController::handleTriggerModeButton },
            { "handleSearchTextFieldAction:", &SearchActionViewController::handleSearchTextFieldAction },
            { "handleSearchButton:", &SearchActionViewController::handleSearchButton },
        };
        return table;
    }

    const OutletTable<SearchActionViewController>& searchOutlets()
    {
        static const OutletTable<SearchActionViewController> table {
            { "searchButton", &SearchActionViewController::searchButton },
            { "searchField", &SearchActionViewController::searchField },
            { "triggerModeButton", &SearchActionViewController::triggerModeButton },
            { "searchModeButton", &SearchActionViewController::searchModeButton },
            { "backgroundView", &SearchActionViewController::backgroundView },
        };
        return table;
    }

} // namespace

bool SearchActionViewController::respondsToAction(const std::string& selector) const
{
    // The controller's own selectors are checked first, then the base controller's.
    return searchActions().contains(selector) || ViewController::respondsToAction(selector);
}

bool SearchActionViewController::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    // A selector missing from the table is handed to the base controller.
    return searchActions().perform(*this, selector, sender) || ViewController::performAction(selector, sender);
}

bool SearchActionViewController::setOutlet(const std::string& name, const OutletValue& value)
{
    // Outlet names missing from the table go to the base controller, so inherited outlets still
    // connect.
    return searchOutlets().set(*this, name, value) || ViewController::setOutlet(name, value);
}

std::shared_ptr<SearchActionView> SearchActionView::make(const Rect& frame)
{
    auto view = std::make_shared<SearchActionView>(frame);
    // initialize runs after construction because shared_from_this cannot be used inside a
    // constructor.
    view->initialize();
    return view;
}

std::shared_ptr<SearchActionView> SearchActionView::decode(const Coder& coder)
{
    auto view = std::make_shared<SearchActionView>(coder);
    // Decoded views need the same second step as made ones, for the same reason.
    view->initialize();
    return view;
}

SearchActionView::SearchActionView(const Rect& frame)
    : Control(frame)
    , m_controller(std::make_shared<SearchActionViewController>())
{
}

void SearchActionView::initialize()
{
    addSubview(m_controller->view());
    // Registering the view as container is what lets setTriggerMode and restoreSearchField follow
    // the view's enabled state.
    m_controller->setContainer(std::static_pointer_cast<Control>(shared_from_this()));
}

SearchActionView::SearchActionView(const Coder& coder)
    : Control(coder)
    , m_controller(std::make_shared<SearchActionViewController>())
{
}

void SearchActionView::setEnabled(bool enabled)
{
    // The base call comes first, so container->isEnabled() already gives the new value when the
    // controller later reads it.
    Control::setEnabled(enabled);
    // All four, the search button in trigger mode too: there it finds the field empty and sends nothing.
    for (auto control : { std::static_pointer_cast<Control>(m_controller->searchButton),
             std::static_pointer_cast<Control>(m_controller->searchField),
             std::static_pointer_cast<Control>(m_controller->triggerModeButton),
             std::static_pointer_cast<Control>(m_controller->searchModeButton) })
        if (control)
            control->setEnabled(enabled);
    // Dimmed as the tiles are: a field and mode buttons that look as usual but take nothing (a panel
    // waiting for the link) would leave a person typing into nothing.
    setAlphaValue(enabled ? 1.0 : 0.3);
}

} // namespace MUVFCPXWorkflowExtensionUI
