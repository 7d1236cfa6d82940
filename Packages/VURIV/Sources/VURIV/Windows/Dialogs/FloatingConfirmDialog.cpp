/*
 * Shows one shared confirmation panel over a caller's view and hands back one answer per caller.
 * show first takes the panel away and hands any caller still waiting a cancel, then adds the panel
 * to the new view, fills in the message, button title and images, centres it and stores a handler.
 * ok and cancel reach answer through the action table. The stored handler closes the panel, which
 * also clears the handler, before it calls the caller's completion. A set m_eventHandler is the
 * only mark that a caller is waiting.
 */
#include "VURIV/Windows/Dialogs/FloatingConfirmDialog.hpp"

#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/WidgetBundle.hpp"

#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"

#include "Platform/AppKit/Action.hpp"

namespace VURIV {

using namespace platform;

FloatingConfirmDialog::FloatingConfirmDialog()
    : ViewController("FloatingConfirmDialog", widgetBundle())
{
}

// The coder is ignored, and this instance is given no interface file name.
FloatingConfirmDialog::FloatingConfirmDialog(const Coder&)
    : ViewController()
{
}

const std::shared_ptr<FloatingConfirmDialog>& FloatingConfirmDialog::shared()
{
    // Made on first call and kept for the life of the process; show and close both act on it.
    static const auto instance = std::make_shared<FloatingConfirmDialog>();
    return instance;
}

void FloatingConfirmDialog::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (m_backgroundView) {
        m_backgroundView->setCornerRadius(UIConstants::componentCornerRadiusRegular);
        // An opaque sRGB gray of 47 on each 0–255 channel, about 0.184.
        m_backgroundView->setBackgroundColor(Color::sRGB(47.0 / 255, 47.0 / 255, 47.0 / 255, 1));
    }
    for (auto& button : { m_okButton, m_cancelButton })
        if (button)
            button->setButtonType(ButtonType::momentaryChange);
    auto root = view();
    // Layer backing is turned on before layer() is read for the shadow.
    root->setWantsLayer(true);
    QRVKUtils::applyShadow(*root->layer(), *QRVKUtils::dropShadow());
}

void FloatingConfirmDialog::setMessage(std::string message)
{
    m_message = std::move(message);
    if (m_textField)
        m_textField->setStringValue(m_message);
}

void FloatingConfirmDialog::setActionButtonTitle(std::string title)
{
    m_actionButtonTitle = std::move(title);
    if (m_okButton)
        m_okButton->setTitle(m_actionButtonTitle);
}

std::optional<MUVUtils::ButtonImageState> FloatingConfirmDialog::actionButtonImageState() const
{
    if (!m_okButton)
        return std::nullopt;
    return m_okButton->imageState();
}

void FloatingConfirmDialog::setActionButtonImageState(std::optional<MUVUtils::ButtonImageState> state)
{
    // With no OK button the state is dropped, unlike the message and title, which are stored.
    if (!m_okButton)
        return;
    // Through the button's own setter, which recolours and redraws it.
    m_okButton->setImageState(state.value_or(MUVUtils::ButtonImageState()));
}

// With no handler, before any show or after close, ok and cancel do nothing.
void FloatingConfirmDialog::answer(ModalResponse response)
{
    // A copy: the handler removes the panel, which drops the stored one while it runs.
    if (auto handler = m_eventHandler)
        handler(response);
}

void FloatingConfirmDialog::ok(const std::shared_ptr<ActionSender>&)
{
    answer(ModalResponse::OK);
}

void FloatingConfirmDialog::cancel(const std::shared_ptr<ActionSender>&)
{
    answer(ModalResponse::cancel);
}

void FloatingConfirmDialog::show(const std::shared_ptr<View>& view, const std::string& message,
    std::optional<std::string> actionButtonTitle, std::optional<MUVUtils::ButtonImageState> actionButtonImageState,
    CompletionHandler completionHandler)
{
    auto& dialog = shared();
    // An earlier caller still waiting hears 0 before the panel is taken for this one.
    auto earlier = std::move(dialog->m_eventHandler);
    // close clears the handler already moved out, resets the buttons and removes the panel, so the
    // earlier caller is told only after the panel is gone.
    close();
    if (earlier)
        earlier(ModalResponse::cancel);
    // With no view, the new caller's completion is neither stored nor called.
    if (!view)
        return;
    auto panel = dialog->view();
    view->addSubview(panel);
    dialog->setMessage(message);
    // A missing title gives "OK"; the last caller's title does not carry over.
    dialog->setActionButtonTitle(actionButtonTitle.value_or("OK"));
    dialog->setActionButtonImageState(std::move(actionButtonImageState));
    // Centred after it is added, since centring needs the superview.
    QRVKUtils::centerInSuperview(*panel);
    // The wrapper closes before calling back, so a completion that calls show again finds no
    // earlier handler to cancel.
    dialog->m_eventHandler = [completionHandler = std::move(completionHandler)](ModalResponse response) {
        close();
        if (completionHandler)
            completionHandler(response);
    };
}

void FloatingConfirmDialog::close()
{
    auto& dialog = shared();
    for (auto& button : { dialog->m_okButton, dialog->m_cancelButton })
        if (button)
            button->setState(ControlStateValue::off);
    dialog->m_eventHandler = nullptr;
    // Checked so that a close before any show does not load the view.
    if (dialog->isViewLoaded())
        dialog->view()->removeFromSuperview();
}

bool FloatingConfirmDialog::setOutlet(const std::string& name, const OutletValue& value)
{
    static const OutletTable<FloatingConfirmDialog> outlets {
        { "backgroundView", &FloatingConfirmDialog::m_backgroundView },
        { "textField", &FloatingConfirmDialog::m_textField },
        { "cancelButton", &FloatingConfirmDialog::m_cancelButton },
        { "okButton", &FloatingConfirmDialog::m_okButton },
    };
    return outlets.set(*this, name, value) || ViewController::setOutlet(name, value);
}

namespace {
    const ActionTable<FloatingConfirmDialog>& confirmActions()
    {
        static const ActionTable<FloatingConfirmDialog> table {
            { "ok:", &FloatingConfirmDialog::ok },
            { "cancel:", &FloatingConfirmDialog::cancel },
        };
        return table;
    }
} // namespace

bool FloatingConfirmDialog::respondsToAction(const std::string& selector) const
{
    return confirmActions().contains(selector) || ViewController::respondsToAction(selector);
}

bool FloatingConfirmDialog::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    return confirmActions().perform(*this, selector, sender) || ViewController::performAction(selector, sender);
}

} // namespace VURIV
