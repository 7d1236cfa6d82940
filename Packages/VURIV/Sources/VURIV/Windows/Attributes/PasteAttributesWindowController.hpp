#pragma once

#include "VURIV/Views/KeyHandlerView.hpp"
#include "VURIV/Windows/Attributes/Attribute.hpp"
#include "VURIV/Windows/DarkWindowController.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ScrollView;
class TextField;
} // namespace platform

namespace QRVKUI {
class FlippedView;
}

namespace VURIV {

class GradientButton;
class KeyValueButton;

// Lets the user choose which attributes of copied XML material to paste: one check box per
// attribute, grouped under a toggling heading per element name, with the attributes that
// `ignoredKeys` names left out. A sheet on the caller's window, or a free window centred on the
// screen. Main thread only.
class PasteAttributesWindowController : public DarkWindowController, public KeyHandlerViewDelegate {
public:
    using IgnoredKeys = std::map<std::string, std::vector<std::string>>;
    using CompletionHandler = std::function<void(platform::ModalResponse, std::optional<std::vector<Attribute>>)>;

    // Element name to the keys hidden for it; an empty list hides the element with all its keys.
    static const IgnoredKeys& defaultIgnoredKeys();

    // Loads "PasteAttributesWindowController" from the widget library's bundle.
    static std::shared_ptr<PasteAttributesWindowController> make();
    // Use make(): the window loads after construction.
    PasteAttributesWindowController();
    explicit PasteAttributesWindowController(const platform::Coder& coder);

    std::string className() const override { return "VURIV.PasteAttributesWindowController"; }

    // Outlets.
    std::shared_ptr<KeyHandlerView> keyHandlerView() const { return m_keyHandlerView; }
    std::shared_ptr<platform::TextField> infoField() const { return m_infoField; }
    std::shared_ptr<GradientButton> okButton() const { return m_okButton; }
    std::shared_ptr<GradientButton> cancelButton() const { return m_cancelButton; }
    std::shared_ptr<platform::ScrollView> scrollView() const { return m_scrollView; }
    // The list's document view: headings and check boxes, top to bottom.
    const std::shared_ptr<QRVKUI::FlippedView>& flippedDocumentView() const { return m_flippedDocumentView; }

    virtual const IgnoredKeys& ignoredKeys() const { return m_ignoredKeys; }
    virtual void setIgnoredKeys(IgnoredKeys keys) { m_ignoredKeys = std::move(keys); }
    virtual const CompletionHandler& eventHandler() const { return m_eventHandler; }
    virtual void setEventHandler(CompletionHandler handler) { m_eventHandler = std::move(handler); }
    // The ticked attributes, in list order (never none, possibly empty).
    virtual std::vector<Attribute> selectedData() const;
    virtual std::string title() const { return m_title; }
    virtual void setTitle(std::string title);

    // Builds the list and shows it: as a sheet on `parentWindow` (the completion hears the sheet's
    // answer once), else as a free window (the completion hears every close).
    virtual void show(const std::string& title, const std::vector<Attribute>& data,
        const std::shared_ptr<platform::Window>& parentWindow, CompletionHandler completionHandler);
    using DarkWindowController::show;

    virtual void handleOK(const std::shared_ptr<platform::ActionSender>& sender);
    virtual void handleCancel(const std::shared_ptr<platform::ActionSender>& sender);
    // Ticks everything when fewer are ticked than not, else unticks everything (headings too).
    virtual void handleSelectAll(const std::shared_ptr<platform::ActionSender>& sender);
    // Gives the check boxes under the heading the heading's new state.
    virtual void handleHeadingButton(const std::shared_ptr<platform::ActionSender>& sender);

    // The base's close, then the event handler with the code and the selection.
    void close(platform::ModalResponse returnCode) override;
    using DarkWindowController::close;

    void windowDidLoad() override;
    // The dialog keys through the modal rule; Command-A toggles select-all and is consumed.
    std::shared_ptr<platform::Event> processKeyboardKeyDown(const std::shared_ptr<platform::Event>& event) override;

    bool setOutlet(const std::string& name, const OutletValue& value) override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void buildList(const std::vector<Attribute>& data);
    std::shared_ptr<GradientButton> createHeadingButton(const std::string& name);
    std::shared_ptr<KeyValueButton> createKeyValueButton(const Attribute& attribute, int headingTag);
    std::vector<std::shared_ptr<KeyValueButton>> keyValueButtons() const;

    std::shared_ptr<KeyHandlerView> m_keyHandlerView;
    std::shared_ptr<platform::TextField> m_infoField;
    std::shared_ptr<GradientButton> m_okButton;
    std::shared_ptr<GradientButton> m_cancelButton;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<QRVKUI::FlippedView> m_flippedDocumentView;
    IgnoredKeys m_ignoredKeys;
    CompletionHandler m_eventHandler;
    std::optional<std::vector<Attribute>> m_data;
    std::string m_title;
};

} // namespace VURIV
