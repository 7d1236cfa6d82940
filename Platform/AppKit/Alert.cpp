/*
 * Shows a question with buttons in a panel that is built on first use and laid out again before
 * each showing. A private responder receives the button clicks and hands them to buttonPressed,
 * which turns a button into the code 1000 plus its index. That code either ends the sheet on the
 * recorded parent window or stops the application's modal loop. runModal and
 * beginSheetModalForWindow both call layout first, so changes to texts, buttons or the accessory
 * view made before a run are always shown.
 */
#include "Platform/AppKit/Alert.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/ModalRunner.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Graphics/StringDrawing.hpp"

#include <algorithm>

namespace platform {

namespace {

    constexpr double alertWidth = 420;
    constexpr double margin = 20;
    constexpr double buttonHeight = 28;

    // Receives the clicks of an alert's buttons.
    class AlertTarget final : public Responder {
    public:
        // Made by the Alert's constructor with a reference to that same alert; button clicks reach
        // the alert only through this object.
        explicit AlertTarget(Alert& alert)
            : m_alert(alert)
        {
        }
        bool respondsToAction(const std::string& selector) const override
        {
            return selector == "alertButtonPressed:" || Responder::respondsToAction(selector);
        }
        bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender) override
        {
            if (selector != "alertButtonPressed:")
                return Responder::performAction(selector, sender);
            if (auto button = senderAs<Button>(sender))
                m_alert.buttonPressed(*button);
            // Answers true even when the sender is not a Button, so the action counts as handled
            // and goes no further along the chain.
            return true;
        }

    private:
        Alert& m_alert;
    };

    double textHeight(const std::string& text, const std::shared_ptr<Font>& font, double width)
    {
        if (text.empty())
            return 0;
        TextAttributes attributes;
        attributes.font = font;
        // Rough wrapping: lines of the width, at least one.
        const Size one = sizeWithAttributes(text, attributes);
        // The width is clamped to at least 1 so the division stays finite. A text 760 wide in a
        // width of 380 gives ceil(2) = 2 lines, and 770 gives 3.
        const double lines = std::max(1.0, std::ceil(one.width / std::max(1.0, width)));
        return std::ceil(one.height * lines) + 2;
    }

} // namespace

Alert::Alert()
    : m_target(std::make_shared<AlertTarget>(*this))
{
}

Alert::~Alert()
{
    if (m_window)
        m_window->close();
}

std::shared_ptr<Button> Alert::addButtonWithTitle(const std::string& title)
{
    // The size here is only a start; layout resizes each button with sizeToFit.
    auto button = std::make_shared<Button>(Rect { 0, 0, 90, buttonHeight });
    button->setTitle(title);
    button->setBezelStyle(BezelStyle::rounded);
    button->setBordered(true);
    button->setTarget(m_target);
    button->setAction("alertButtonPressed:");
    // Return goes to the first button added, whatever its title. Escape goes to a later button
    // titled "Cancel", so a first button titled "Cancel" gets Return, not Escape.
    if (m_buttons.empty())
        button->setKeyEquivalent("\r");
    else if (title == "Cancel")
        button->setKeyEquivalent("\x1b");
    m_buttons.push_back(button);
    return button;
}

std::shared_ptr<Button> Alert::suppressionButton()
{
    if (!m_suppressionButton) {
        // Made once and kept, so its checked state lasts across layouts and can be read after the
        // alert ends.
        m_suppressionButton = std::make_shared<Button>(Rect { 0, 0, 300, 18 });
        m_suppressionButton->setButtonType(ButtonType::switch_);
        m_suppressionButton->setTitle("Do not show this message again");
    }
    return m_suppressionButton;
}

std::shared_ptr<Panel> Alert::window()
{
    // The height of 120 is only a start; layout sets the real frame.
    if (!m_window)
        m_window = Panel::make({ 0, 0, alertWidth, 120 }, { StyleMask::titled | StyleMask::docModalWindow });
    return m_window;
}

void Alert::layout()
{
    // Makes sure the alert always has at least one button that can dismiss it.
    if (m_buttons.empty())
        addButtonWithTitle("OK");
    auto panel = window();
    const double textWidth = alertWidth - 2 * margin;
    const auto bold = Font::boldSystemFontOfSize(13);
    const auto small = Font::systemFontOfSize(11);
    const double messageHeight = textHeight(m_messageText, bold, textWidth);
    const double informativeHeight = textHeight(m_informativeText, small, textWidth);
    const double accessoryHeight = m_accessoryView ? m_accessoryView->frame().size.height + 8 : 0;
    const double suppressionHeight = m_showsSuppressionButton ? 26 : 0;
    // The fixed parts add up to 20 + 6 + 8 + 28 + 20 = 82; the texts, accessory view and check box
    // add to that.
    const double height = margin + messageHeight + 6 + informativeHeight + 8 + accessoryHeight + suppressionHeight
        + buttonHeight + margin;

    auto content = std::make_shared<View>(Rect { 0, 0, alertWidth, height });
    // Laid out from the bottom (y up): buttons, check box, accessory view, texts.
    double x = alertWidth - margin;
    for (const auto& button : m_buttons) {
        button->sizeToFit();
        const double width = std::max(80.0, button->frame().size.width + 16);
        x -= width;
        button->setFrame({ x, margin, width, buttonHeight });
        content->addSubview(button);
        x -= 8;
    }
    // Everything above the buttons starts at 20 + 28 + 8 = 56.
    double y = margin + buttonHeight + 8;
    if (m_showsSuppressionButton) {
        auto check = suppressionButton();
        check->setFrame({ margin, y, textWidth, 18 });
        content->addSubview(check);
        y += suppressionHeight;
    }
    if (m_accessoryView) {
        Rect frame = m_accessoryView->frame();
        frame.origin = { margin, y };
        m_accessoryView->setFrame(frame);
        content->addSubview(m_accessoryView);
        y += accessoryHeight;
    }
    // The labels and the content view are made afresh on every layout, replacing those of the last
    // one.
    m_informativeField = TextField::labelWithString(m_informativeText);
    m_informativeField->setFont(small);
    m_informativeField->setFrame({ margin, y, textWidth, informativeHeight });
    content->addSubview(m_informativeField);
    y += informativeHeight + 6;
    m_messageField = TextField::labelWithString(m_messageText);
    m_messageField->setFont(bold);
    m_messageField->setFrame({ margin, y, textWidth, messageHeight });
    content->addSubview(m_messageField);

    panel->setContentView(content);
    // The window's title names what it asks: a window manager that draws a title bar over an untitled
    // window shows the program's name there, which says nothing of the question.
    panel->setTitle(m_messageText);
    const Rect frame = panel->frame();
    // Keeps the panel's origin and sizes its frame so that the content area is exactly alertWidth
    // by height.
    panel->setFrame(panel->frameRectForContentRect({ frame.origin, { alertWidth, height } }), true);
}

std::optional<ModalResponse> Alert::responseForButton(const Button& button) const
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].get() == &button)
            return ModalResponse { long(AlertResponse::firstButton.rawValue + long(i)) };
    return std::nullopt;
}

void Alert::buttonPressed(const Button& button)
{
    auto response = responseForButton(button);
    if (!response)
        return;
    if (auto parent = sheetParent()) {
        // Cleared before endSheet, so sheetParent is already empty while the sheet is ending.
        m_sheetParent.reset();
        parent->endSheet(m_window, *response);
        return;
    }
    // Not a sheet: ends the application modal loop that runModal started.
    Application::shared()->stopModalWithCode(*response);
}

ModalResponse Alert::runModal()
{
    layout();
    // Over the window the person works in, as the desktop's dialogs open over theirs; belonging to
    // none, in the middle of the screen, where the eye is.
    const auto owner = Application::shared()->keyWindow();
    // The check against m_window keeps the alert from centering over its own panel when that panel
    // is key.
    if (owner && owner != m_window && owner->isVisible())
        m_window->centerOver(*owner);
    else
        m_window->center();
    return ModalRunner::current()->runAlert(*this);
}

void Alert::beginSheetModalForWindow(
    const std::shared_ptr<Window>& window, std::function<void(ModalResponse)> completion)
{
    if (!window) {
        // Without a window the alert runs modally, and the completion runs before this method
        // returns.
        const auto response = runModal();
        if (completion)
            completion(response);
        return;
    }
    layout();
    // Held weakly, so the alert does not keep its parent window alive.
    m_sheetParent = window;
    window->beginSheet(m_window, std::move(completion));
}

} // namespace platform
