#pragma once

#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/Controls/TextFields/ToolTipTextField.hpp"

#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Graphics/Font.hpp"

#include <memory>
#include <string>

namespace VURIV {

// The short-lived message panel: an icon, a line of text (more where one is too short for it, the
// bubble growing to hold them, the last of a few cut with an ellipsis where needed) and a close button, loaded from the
// interface file "InformationView" of the library's resource bundle. It removes its view from its
// superview when its hide timer fires, when the close button is pressed or when asked. Main thread
// only.
class InformationView : public platform::ViewController {
public:
    InformationView();
    // From an interface file: the same start, its own interface file unless the file names another.
    explicit InformationView(const platform::Coder& coder);
    ~InformationView() override;

    std::string className() const override { return "VURIV.InformationView"; }

    const std::shared_ptr<VerticallyCenteredTextField>& textField() const { return m_textField; }
    const std::shared_ptr<platform::ImageView>& imageView() const { return m_imageView; }
    // A close-active panel button aimed at handleCloseButton:, made on first use.
    const std::shared_ptr<PanelButton>& closeButton();
    const std::shared_ptr<platform::RunLoopTimer>& hideTimer() const { return m_hideTimer; }

    // Takes effect at the next string write.
    const std::shared_ptr<platform::Font>& font() const { return m_font; }
    void setFont(std::shared_ptr<platform::Font> font) { m_font = std::move(font); }
    double timeToDisplay() const { return m_timeToDisplay; }
    // While the message is shown the time counts again from now.
    void setTimeToDisplay(double seconds);
    const std::shared_ptr<platform::Image>& image() const { return m_image; }
    // Absent shows the application icon.
    void setImage(std::shared_ptr<platform::Image> image);
    const std::string& string() const { return m_string; }
    void setString(std::string string);
    // Narrows the message to at most `width` (never wider than its interface file has it, never too
    // narrow for a few words), its lines laid out anew.
    void setLargestWidth(double width);

    // Whether the message is on screen (its view has a superview).
    bool isShown();
    // Stops the timer and takes the message off screen.
    void close();
    void handleCloseButton(const std::shared_ptr<platform::ActionSender>& sender);
    // Starts the hide timer anew: the message goes away `timeToDisplay` seconds from now.
    void startHideTimer();

    void viewDidLoad() override;
    void viewDidAppear() override;
    bool setOutlet(const std::string& name, const OutletValue& value) override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    std::shared_ptr<VerticallyCenteredTextField> m_textField;
    std::shared_ptr<platform::ImageView> m_imageView;
    std::shared_ptr<PanelButton> m_closeButton;
    std::shared_ptr<platform::RunLoopTimer> m_hideTimer;
    std::shared_ptr<platform::Font> m_font;
    double m_timeToDisplay = 4.0;
    std::shared_ptr<platform::Image> m_image;
    std::string m_string;
    double m_widest = 320;
};

// The entry point for status messages: one shared InformationView, so at most one message is on
// screen and a new message replaces the text of the one shown. Main thread only.
namespace StatusDialog {

    // The shared controller, made (with its view loaded) on first use.
    const std::shared_ptr<InformationView>& shared();

    // Shows the text for `timeout` seconds: over `onView` (centred, faded in), else slid in at the top
    // of `onWindow`'s content view (the main window's without one). A message already shown stays
    // where it is and only takes the new text, icon and time. Without a view, window or content view
    // nothing is shown.
    void showQuickInformation(const std::string& text, double timeout, std::shared_ptr<platform::Image> icon,
        std::shared_ptr<platform::View> onView, std::shared_ptr<platform::Window> onWindow);
    // The same with the error icon when none is given.
    void showQuickError(const std::string& text, double timeout, std::shared_ptr<platform::Image> icon,
        std::shared_ptr<platform::View> onView, std::shared_ptr<platform::Window> onWindow);
    void close();

} // namespace StatusDialog

} // namespace VURIV
