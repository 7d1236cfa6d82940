#pragma once

#include "VURIV/Windows/DarkWindowController.hpp"

#include "MUVBase/Definitions/ResponseOptionSet.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/PopUpButton.hpp"
#include "Platform/AppKit/TextField.hpp"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Image;
}

namespace VURIV {

// A sheet that asks a question and lets the person choose how it is answered from now on (ask,
// always, never) in a pop-up next to an icon and the message. OK ends the sheet with 1, Cancel
// with 0; the owner begins the sheet and reads `option` afterwards. Loaded from the library's
// "ResponseOptionSetDialog" interface file; the controls show what the file holds until the owner
// sets the properties. Main thread only.
class ResponseOptionSetDialog : public DarkWindowController {
public:
    // Made with make().
    ResponseOptionSetDialog();
    explicit ResponseOptionSetDialog(const platform::Coder& coder);
    static std::shared_ptr<ResponseOptionSetDialog> make();

    std::string className() const override { return "VURIV.ResponseOptionSetDialog"; }

    const std::shared_ptr<platform::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<platform::TextField>& textField() const { return m_textField; }
    const std::shared_ptr<platform::Button>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<platform::Button>& okButton() const { return m_okButton; }
    const std::shared_ptr<platform::PopUpButton>& responseOptionSetPopUpButton() const
    {
        return m_responseOptionSetPopUpButton;
    }

    const std::string& string() const { return m_string; }
    void setString(std::string string);
    // The pop-up's choice: items 1 and 2 are always and never, anything else is ask.
    MUVBase::ResponseOptionSet option() const;
    void setOption(MUVBase::ResponseOptionSet option);
    const std::shared_ptr<platform::Image>& image() const { return m_image; }
    // None shows the application icon.
    void setImage(std::shared_ptr<platform::Image> image);
    // The OK button's title ("OK" for none); the button answers Return.
    const std::optional<std::string>& confirmString() const { return m_confirmString; }
    void setConfirmString(std::optional<std::string> title);
    // The Cancel button's title ("Cancel" for none); the button answers Escape.
    const std::optional<std::string>& cancelString() const { return m_cancelString; }
    void setCancelString(std::optional<std::string> title);

    void handleOK(const std::shared_ptr<platform::ActionSender>& sender);
    void cancel(const std::shared_ptr<platform::ActionSender>& sender);
    // The choice is read through `option` when needed.
    void handlePreferencePopUp(const std::shared_ptr<platform::ActionSender>& sender);

    bool setOutlet(const std::string& name, const OutletValue& value) override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void endSheet(platform::ModalResponse returnCode);

    std::shared_ptr<platform::ImageView> m_imageView;
    std::shared_ptr<platform::TextField> m_textField;
    std::shared_ptr<platform::Button> m_cancelButton;
    std::shared_ptr<platform::Button> m_okButton;
    std::shared_ptr<platform::PopUpButton> m_responseOptionSetPopUpButton;
    std::string m_string;
    std::shared_ptr<platform::Image> m_image;
    std::optional<std::string> m_confirmString;
    std::optional<std::string> m_cancelString;
};

} // namespace VURIV
