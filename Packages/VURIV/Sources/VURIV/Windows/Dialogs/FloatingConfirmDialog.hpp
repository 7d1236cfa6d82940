#pragma once

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"

#include "MUVUtils/Skin/ButtonImageState.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace VURIV {

// A small confirmation laid over any view instead of a window: a rounded dark box with a shadow,
// a message, an action button ("OK" unless named) and Cancel. One shared instance serves every
// request; answering removes it and tells the caller 1 (action) or 0 (Cancel). Loaded from the
// library's "FloatingConfirmDialog" interface file. Main thread only.
class FloatingConfirmDialog : public platform::ViewController {
public:
    using CompletionHandler = std::function<void(platform::ModalResponse)>;

    FloatingConfirmDialog();
    explicit FloatingConfirmDialog(const platform::Coder& coder);

    std::string className() const override { return "VURIV.FloatingConfirmDialog"; }

    // Places the shared panel centred over `view`. A panel still up for an earlier caller is taken
    // away first and that caller hears 0, so every caller hears back once.
    static void show(const std::shared_ptr<platform::View>& view, const std::string& message,
        std::optional<std::string> actionButtonTitle, std::optional<MUVUtils::ButtonImageState> actionButtonImageState,
        CompletionHandler completionHandler);
    // Takes the panel away without an answer.
    static void close();
    // The shared instance, made on first use.
    static const std::shared_ptr<FloatingConfirmDialog>& shared();

    const std::shared_ptr<QRVKUI::LayerView>& backgroundView() const { return m_backgroundView; }
    const std::shared_ptr<platform::TextField>& textField() const { return m_textField; }
    const std::shared_ptr<GradientButton>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<GradientButton>& okButton() const { return m_okButton; }

    const std::string& message() const { return m_message; }
    void setMessage(std::string message);
    const std::string& actionButtonTitle() const { return m_actionButtonTitle; }
    void setActionButtonTitle(std::string title);
    // The action button's images; none clears them.
    std::optional<MUVUtils::ButtonImageState> actionButtonImageState() const;
    void setActionButtonImageState(std::optional<MUVUtils::ButtonImageState> state);

    void ok(const std::shared_ptr<platform::ActionSender>& sender);
    void cancel(const std::shared_ptr<platform::ActionSender>& sender);

    void viewDidLoad() override;
    bool setOutlet(const std::string& name, const OutletValue& value) override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void answer(platform::ModalResponse response);

    std::shared_ptr<QRVKUI::LayerView> m_backgroundView;
    std::shared_ptr<platform::TextField> m_textField;
    std::shared_ptr<GradientButton> m_cancelButton;
    std::shared_ptr<GradientButton> m_okButton;
    CompletionHandler m_eventHandler;
    std::string m_message;
    std::string m_actionButtonTitle = "OK";
};

} // namespace VURIV
