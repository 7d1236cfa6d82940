#pragma once

#include "VURIV/Controls/TextFields/EditableTextField.hpp"

#include "VURIV/Views/BorderedBackgroundView.hpp"

#include "Platform/AppKit/TextField.hpp"
#include "QRVKUI/Colors/ComponentColor.hpp"

#include <functional>
#include <memory>

namespace VURIV {

// The bordered background hosting one responder text field 16 points high, 2 points in from each
// side and centred vertically. It is focused while its field is first responder (or edited):
// a 1-point border and the selected text colour show it, and focus changes reached through the
// first responder are reported. Return in the field sends the box's own action. Main thread only.
class MUVTextField : public BorderedBackgroundView, public platform::TextFieldDelegate {
public:
    struct Event {
        // focusChanged: the new focus state.
        bool focusChanged;
        bool operator==(const Event&) const = default;
    };

    explicit MUVTextField(const platform::Rect& frame = {});
    explicit MUVTextField(const platform::Coder& coder);

    // A box with its field in place; the plain constructors place it once the box is owned and
    // moved into a superview.
    static std::shared_ptr<MUVTextField> make(const platform::Rect& frame);
    static std::shared_ptr<MUVTextField> decode(const platform::Coder& coder);

    std::string className() const override { return "VURIV.MUVTextField"; }

    virtual const std::function<void(const Event&)>& eventHandler() const { return m_eventHandler; }
    virtual void setEventHandler(std::function<void(const Event&)> handler) { m_eventHandler = std::move(handler); }
    const std::shared_ptr<ResponderTextField>& textField() const { return m_textField; }

    // Recolours the background and border and gives the field the unselected text colour.
    void setColors(std::shared_ptr<QRVKUI::ComponentColor> colors) override;
    // Border and text colour follow; no event is sent.
    void setIsFocused(bool focused) override;

    // Forwarded to the field.
    std::string stringValue() const override { return m_textField->stringValue(); }
    void setStringValue(const std::string& text) override { m_textField->setStringValue(text); }
    double doubleValue() const override { return m_textField->doubleValue(); }
    void setDoubleValue(double value) override { m_textField->setDoubleValue(value); }
    float floatValue() const { return m_textField->floatValue(); }
    void setFloatValue(float value) { m_textField->setFloatValue(value); }
    platform::TextAlignment alignment() const { return m_textField->alignment(); }
    void setAlignment(platform::TextAlignment alignment) { m_textField->setAlignment(alignment); }
    std::shared_ptr<platform::Font> font() const { return m_textField->font(); }
    void setFont(std::shared_ptr<platform::Font> font) { m_textField->setFont(std::move(font)); }
    virtual bool isEditable() const { return m_textField->isEditable(); }
    virtual void setEditable(bool editable) { m_textField->setEditable(editable); }
    virtual bool isSelectable() const { return m_textField->isSelectable(); }
    virtual void setSelectable(bool selectable) { m_textField->setSelectable(selectable); }
    // Also gives the field the system font of that control size.
    void setControlSize(platform::ControlSize size);

    // The field's action.
    void handleTextField(const std::shared_ptr<platform::ActionSender>& sender);

    void controlTextDidBeginEditing(const platform::Notification& notification) override;
    void controlTextDidEndEditing(const platform::Notification& notification) override;

    void awakeFromNib() override;
    void setFrameSize(const platform::Size& size) override;
    void viewDidMoveToSuperview() override;
    // Swallowed: clicks go to the field, not through the box.
    void mouseDown(const platform::Event&) override { }
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void initialize();
    void connectField();
    void relayout();
    void updateTextColor();
    void showFocus(bool focused);

    std::function<void(const Event&)> m_eventHandler;
    std::shared_ptr<ResponderTextField> m_textField;
};

} // namespace VURIV
