#pragma once

#include "VURIV/Views/KeyHandlerView.hpp"
#include "VURIV/Windows/DarkWindowController.hpp"

#include "Platform/Foundation/Url.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class LayoutConstraint;
class TextField;
}

namespace VURIV {

class GradientButton;
class WebViewController;

// A web page in a sheet: an optional title line above a web view pane (location and navigation
// buttons hidden) and an OK button. One shared dialog for the application, shown with
// `show(url:title:onWindow:windowSize:completionHandler:)`; the completion hears the sheet's answer
// (1 OK, 0 cancel). While its container is focused it answers Return and keypad Enter with 1 and
// Escape, Command-W and Command-period with 0; every other key goes on to the page. Main thread only.
class WebViewDialog : public DarkWindowController, public KeyHandlerViewDelegate {
public:
    static constexpr const char* nibName = "WebViewDialog";
    static constexpr double titleHeight = 30;

    // Made with make<WebViewDialog>() so that its interface file loads.
    WebViewDialog();
    explicit WebViewDialog(const platform::Coder& coder);

    std::string className() const override { return "VURIV.WebViewDialog"; }

    // The one dialog of the application, made on first use.
    static const std::shared_ptr<WebViewDialog>& shared();

    const std::shared_ptr<KeyHandlerView>& container() const { return m_container; }
    const std::shared_ptr<GradientButton>& okButton() const { return m_okButton; }
    const std::shared_ptr<platform::TextField>& titleField() const { return m_titleField; }
    const std::shared_ptr<platform::LayoutConstraint>& containerTopConstraint() const
    {
        return m_containerTopConstraint;
    }
    const std::shared_ptr<WebViewController>& controller() const { return m_controller; }

    bool showTitle() const { return m_showTitle; }
    // Hides the title line when false and moves the pane to the top (30 points down with a title).
    void setShowTitle(bool show);
    std::string title() const;
    void setTitle(const std::string& title);

    // The controller's colour, else the one the base stored.
    std::optional<platform::Color> backgroundColor() const override;
    // Gives the colour to the controller, the content view's layer and the window; the base's stored
    // colour stays.
    void setBackgroundColor(std::optional<platform::Color> color) override;

    void load(const platform::Url& url);
    virtual void handleClose(const std::shared_ptr<platform::ActionSender>& sender);

    // The dialog keys close the sheet and are used up; every other key is handed back to go on to the page.
    std::shared_ptr<platform::Event> processKeyboardKeyDown(const std::shared_ptr<platform::Event>& event) override;

    void windowDidLoad() override;
    void windowDidBecomeKey(platform::Window& window) override;

    // Sizes the shared dialog, sets or hides its title, loads the page and begins the sheet on the
    // window; the completion gets the sheet's answer, or 0 at once when there is no dialog window
    // ("Failed to create dialog") or no parent window ("No main window").
    static void show(const platform::Url& url, const std::optional<std::string>& title,
        const std::shared_ptr<platform::Window>& onWindow, std::optional<platform::Size> windowSize,
        std::function<void(platform::ModalResponse)> completionHandler);

    bool setOutlet(const std::string& name, const OutletValue& value) override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    std::shared_ptr<KeyHandlerView> m_container;
    std::shared_ptr<GradientButton> m_okButton;
    std::shared_ptr<platform::TextField> m_titleField;
    std::shared_ptr<platform::LayoutConstraint> m_containerTopConstraint;
    std::shared_ptr<WebViewController> m_controller;
    bool m_showTitle = true;
};

} // namespace VURIV
