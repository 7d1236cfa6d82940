#pragma once

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Views/KeyHandlerView.hpp"
#include "VURIV/Windows/DarkWindowController.hpp"
#include "VURIV/Windows/Dialogs/ConfirmDialog.hpp"

#include "QRVKUI/Layers/LayerViewBases.hpp"

#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/TextView.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace VURIV {

// A titled message (an error report, a log) shown as a sheet: a bold title, an icon, the text in
// a scrolling selectable view, OK, Cancel (only for okCancel) and Save, which writes the text to a
// file the person chooses. One shared dialog serves every request. Keys: Return and keypad Enter
// answer 1; Escape, Command-W and Command-period 0; S, Command-S and Command-Shift-S save. Loaded
// from the library's "ErrorDialog" interface file. Main thread only.
class ErrorDialog : public DarkWindowController, public KeyHandlerViewDelegate {
public:
    using CompletionHandler = std::function<void(platform::ModalResponse)>;

    // Made with make<ErrorDialog>(); `shared()` is the one every show uses.
    ErrorDialog();
    explicit ErrorDialog(const platform::Coder& coder);
    static const std::shared_ptr<ErrorDialog>& shared();

    std::string className() const override { return "VURIV.ErrorDialog"; }

    // Fills the shared dialog and begins it as a sheet on `onWindow`; the sheet's answer goes to
    // the completion handler. A sheet still attached from an earlier show ends with 0 first, so
    // its caller hears back. Without a window (or a dialog) the completion hears 0 at once.
    static void show(const std::string& title, const std::string& text, ConfirmDialog::Style confirmStyle,
        std::shared_ptr<platform::Image> icon, std::shared_ptr<platform::Window> onWindow,
        std::optional<platform::Size> windowSize, bool logError, CompletionHandler completionHandler);

    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<platform::TextField>& titleField() const { return m_titleField; }
    const std::shared_ptr<platform::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<GradientButton>& okButton() const { return m_okButton; }
    const std::shared_ptr<GradientButton>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<GradientButton>& saveButton() const { return m_saveButton; }
    const std::shared_ptr<KeyHandlerView>& keyHandlerView() const { return m_keyHandlerView; }
    const std::shared_ptr<QRVKUI::LayerControl>& layerControl() const { return m_layerControl; }
    // The scroll view's document view when it is a text view.
    std::shared_ptr<platform::TextView> textView() const;

    // Also the window's title.
    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const std::string& messageText() const { return m_messageText; }
    void setMessageText(std::string text);
    // None shows the error icon.
    const std::shared_ptr<platform::Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<platform::Image> image);
    // Cancel shows only for okCancel.
    ConfirmDialog::Style confirmStyle() const { return m_confirmStyle; }
    void setConfirmStyle(ConfirmDialog::Style style);

    void handleOKButton(const std::shared_ptr<platform::ActionSender>& sender);
    void handleCancelButton(const std::shared_ptr<platform::ActionSender>& sender);
    // Asks for a file and writes the message there in UTF-8, replacing the file whole or not at all.
    void save(const std::shared_ptr<platform::ActionSender>& sender);
    void selectAll(const std::shared_ptr<platform::ActionSender>& sender);
    void selectNone(const std::shared_ptr<platform::ActionSender>& sender);
    void copy(const std::shared_ptr<platform::ActionSender>& sender);

    // The name the save panel proposes: the title, with path separators made harmless, and ".txt".
    static std::string proposedFileName(const std::string& title);

    std::shared_ptr<platform::Event> processKeyboardKeyDown(const std::shared_ptr<platform::Event>& event) override;

    void windowDidLoad() override;
    void windowDidBecomeKey(platform::Window& window) override;
    bool setOutlet(const std::string& name, const OutletValue& value) override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<platform::TextField> m_titleField;
    std::shared_ptr<platform::ImageView> m_imageView;
    std::shared_ptr<GradientButton> m_okButton;
    std::shared_ptr<GradientButton> m_cancelButton;
    std::shared_ptr<GradientButton> m_saveButton;
    std::shared_ptr<KeyHandlerView> m_keyHandlerView;
    std::shared_ptr<QRVKUI::LayerControl> m_layerControl;
    std::string m_title;
    std::string m_messageText;
    std::shared_ptr<platform::Image> m_image;
    ConfirmDialog::Style m_confirmStyle = ConfirmDialog::Style::ok;
};

} // namespace VURIV
