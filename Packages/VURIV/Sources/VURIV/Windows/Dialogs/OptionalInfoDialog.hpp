#pragma once

#include "VURIV/Windows/DarkWindowController.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/TextField.hpp"

#include <memory>
#include <string>

namespace VURIV {

// A message with a "do not show again" check box, shown as a sheet by its owner, who names the
// interface file and reads `dontShowAgain` once the sheet has ended. The file connects
// "dontShowAgainButton" and "messageField"; "okButton" and "cancelButton" are optional. Main
// thread only.
class OptionalInfoDialog : public DarkWindowController {
public:
    // Loads the owner's interface file (through make<OptionalInfoDialog>(...)).
    OptionalInfoDialog(std::string windowNibName, std::shared_ptr<platform::Bundle> bundle,
        std::optional<platform::Color> backgroundColor);
    explicit OptionalInfoDialog(std::shared_ptr<platform::Window> window);
    explicit OptionalInfoDialog(const platform::Coder& coder);

    std::string className() const override { return "VURIV.OptionalInfoDialog"; }

    const std::shared_ptr<platform::Button>& dontShowAgainButton() const { return m_dontShowAgainButton; }
    const std::shared_ptr<platform::Button>& okButton() const { return m_okButton; }
    const std::shared_ptr<platform::Button>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<platform::TextField>& messageField() const { return m_messageField; }

    // Whether the check box is on.
    bool dontShowAgain() const;
    void setDontShowAgain(bool dontShowAgain);
    // Also the window's title.
    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const std::string& messageText() const { return m_messageText; }
    void setMessageText(std::string text);

    // Ends the sheet with 0; nothing for a window that is not a sheet.
    void cancel(const std::shared_ptr<platform::ActionSender>& sender);

    void windowDidLoad() override;
    bool setOutlet(const std::string& name, const OutletValue& value) override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    std::shared_ptr<platform::Button> m_dontShowAgainButton;
    std::shared_ptr<platform::Button> m_okButton;
    std::shared_ptr<platform::Button> m_cancelButton;
    std::shared_ptr<platform::TextField> m_messageField;
    std::string m_title;
    std::string m_messageText;
};

} // namespace VURIV
