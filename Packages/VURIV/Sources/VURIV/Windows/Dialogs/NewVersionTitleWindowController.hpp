#pragma once

#include "VURIV/Windows/DarkWindowController.hpp"

#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/View.hpp"

#include <memory>
#include <string>

namespace VURIV {

// Asks for the title of a new version: a preamble line ("Save new version") above a text field.
// Its owner begins the window as a sheet; the sheet ends with 1 when the person confirms (OK, or
// Return in the field) and 0 when they cancel, and the owner then reads `value`. Loaded from the
// library's "NewVersionTitleWindowController" interface file. Main thread only.
class NewVersionTitleWindowController : public DarkWindowController {
public:
    // Made with make<NewVersionTitleWindowController>().
    NewVersionTitleWindowController();
    explicit NewVersionTitleWindowController(const platform::Coder& coder);
    static std::shared_ptr<NewVersionTitleWindowController> make();

    std::string className() const override { return "VURIV.NewVersionTitleWindowController"; }

    const std::shared_ptr<platform::View>& backgroundView() const { return m_backgroundView; }
    const std::shared_ptr<platform::TextField>& titleField() const { return m_titleField; }
    const std::shared_ptr<platform::TextField>& preambleField() const { return m_preambleField; }

    const std::string& preamble() const { return m_preamble; }
    // Resets the dialog with the new text above the field.
    void setPreamble(std::string preamble);
    // The text typed, exactly; "" without a field.
    std::string value() const;
    void setValue(const std::string& value);

    // Shows the preamble, empties the field and puts the caret in it.
    void reset();

    void handleOK(const std::shared_ptr<platform::ActionSender>& sender);
    void handleCancel(const std::shared_ptr<platform::ActionSender>& sender);
    void handleEditDone(const std::shared_ptr<platform::ActionSender>& sender);

    void windowDidLoad() override;
    bool setOutlet(const std::string& name, const OutletValue& value) override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void endSheet(platform::ModalResponse returnCode);

    std::shared_ptr<platform::View> m_backgroundView;
    std::shared_ptr<platform::TextField> m_titleField;
    std::shared_ptr<platform::TextField> m_preambleField;
    std::string m_preamble = "Save new version";
};

} // namespace VURIV
