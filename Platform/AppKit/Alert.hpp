#pragma once

#include "Platform/AppKit/Window.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Button;
class Image;
class Panel;
class TextField;
class View;

// How serious an alert is, with the platform's raw values.
enum class AlertStyle { warning = 0, informational = 1, critical = 2 };

// The codes of an alert's buttons, first to third; later buttons go on counting.
namespace AlertResponse {
    inline constexpr ModalResponse firstButton { 1000 };
    inline constexpr ModalResponse secondButton { 1001 };
    inline constexpr ModalResponse thirdButton { 1002 };
}

// A message with buttons that asks the person a question: run modally for the application or as a
// sheet of a window. Its window is made on first use; its buttons answer 1000, 1001, 1002, ...
// from right to left in the order they were added. Without buttons an "OK" button is added.
// Runs through ModalRunner::current(). Main thread only.
class Alert {
public:
    static std::shared_ptr<Alert> make() { return std::make_shared<Alert>(); }
    Alert();
    ~Alert();

    const std::string& messageText() const { return m_messageText; }
    void setMessageText(std::string text) { m_messageText = std::move(text); }
    const std::string& informativeText() const { return m_informativeText; }
    void setInformativeText(std::string text) { m_informativeText = std::move(text); }
    AlertStyle alertStyle() const { return m_style; }
    void setAlertStyle(AlertStyle style) { m_style = style; }
    const std::shared_ptr<Image>& icon() const { return m_icon; }
    void setIcon(std::shared_ptr<Image> icon) { m_icon = std::move(icon); }

    // Adds a button; Return clicks the first, Escape a button titled "Cancel".
    std::shared_ptr<Button> addButtonWithTitle(const std::string& title);
    const std::vector<std::shared_ptr<Button>>& buttons() const { return m_buttons; }

    // The "Do not show this message again" check box, shown when asked for.
    bool showsSuppressionButton() const { return m_showsSuppressionButton; }
    void setShowsSuppressionButton(bool shows) { m_showsSuppressionButton = shows; }
    std::shared_ptr<Button> suppressionButton();
    // A view of the owner's shown under the informative text.
    const std::shared_ptr<View>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View> view) { m_accessoryView = std::move(view); }

    // The window showing the alert, laid out for its current contents.
    std::shared_ptr<Panel> window();
    // Places the buttons, texts, check box and accessory view; runModal does it too.
    void layout();

    // Runs the alert as a modal window; answers the code of the button chosen.
    ModalResponse runModal();
    // Shows the alert as a sheet of `window` (modally for the application without one); the
    // completion runs once with the code of the button chosen.
    void beginSheetModalForWindow(const std::shared_ptr<Window>& window, std::function<void(ModalResponse)> completion);
    // The window the alert is a sheet of while shown as one.
    std::shared_ptr<Window> sheetParent() const { return m_sheetParent.lock(); }

    // The code of a button: 1000 + its index; nothing for a button not of this alert.
    std::optional<ModalResponse> responseForButton(const Button& button) const;
    // Ends the alert's modal loop or sheet with a button's code (what a click does).
    void buttonPressed(const Button& button);

private:
    std::string m_messageText;
    std::string m_informativeText;
    AlertStyle m_style = AlertStyle::warning;
    std::shared_ptr<Image> m_icon;
    std::vector<std::shared_ptr<Button>> m_buttons;
    bool m_showsSuppressionButton = false;
    std::shared_ptr<Button> m_suppressionButton;
    std::shared_ptr<View> m_accessoryView;
    std::shared_ptr<Panel> m_window;
    std::shared_ptr<TextField> m_messageField;
    std::shared_ptr<TextField> m_informativeField;
    std::weak_ptr<Window> m_sheetParent;
    std::shared_ptr<Responder> m_target;
};

} // namespace platform
