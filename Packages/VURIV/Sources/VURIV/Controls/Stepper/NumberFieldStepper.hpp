#pragma once

#include "VURIV/Layers/MUVStateBackgroundLayer.hpp"

#include "Platform/AppKit/TextField.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Image;
class NumberValueFormatter;
} // namespace platform

namespace VURIV {

class Stepper;

// A compact numeric entry: a borderless text field with a number formatter, a stepper at the right
// edge and an optional small image at the left, over a state-coloured background that shows a border
// while the field is edited. Typing and stepping keep field and stepper in agreement; the value is
// clamped to the stepper's range and read as a whole number or with one decimal place; every change
// the user makes sends the action to the target when both are set. Main thread only.
class NumberFieldStepper : public QRVKUI::LayerControl, public platform::TextFieldDelegate {
public:
    // Made and put together: the text field and the stepper are its subviews from the start.
    static std::shared_ptr<NumberFieldStepper> make(const platform::Rect& frame);

    // The subviews join once the control is shared: at make, when it moves into a superview or when
    // its interface file awakes.
    explicit NumberFieldStepper(const platform::Rect& frame);
    // From an interface file: the control's properties, then the optional "allowsFloats",
    // "minValue", "maxValue", "placeholderString" and "doubleValue".
    explicit NumberFieldStepper(const platform::Coder& coder);

    std::string className() const override { return "VURIV.NumberFieldStepper"; }

    const std::shared_ptr<Stepper>& stepper() const { return m_stepper; }
    const std::shared_ptr<platform::TextField>& textField() const { return m_textField; }
    const std::shared_ptr<MUVStateBackgroundLayer>& backgroundLayer() const { return m_backgroundLayer; }
    const std::shared_ptr<QRVKUI::ActionCALayer>& imageLayer() const { return m_imageLayer; }

    // The background's state; on colours the text with the selected text colour.
    void setState(platform::ControlStateValue state) override;
    const std::shared_ptr<platform::Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<platform::Image> image);
    const std::string& placeholderString() const { return m_placeholderString; }
    // Also the text field's placeholder.
    void setPlaceholderString(std::string placeholder);

    // The number formatter; writing another formatter changes nothing.
    std::shared_ptr<platform::Formatter> formatter() const;
    void setFormatter(std::shared_ptr<platform::Formatter>) { }
    bool allowsFloats() const;
    void setAllowsFloats(bool allows);
    // The stepper's range.
    double minValue() const;
    void setMinValue(double value);
    double maxValue() const;
    void setMaxValue(double value);

    // The stepper's value. Written values go to the stepper (which clamps them) and the field shows
    // the stepper's value. In whole-number mode a written double is truncated toward zero (saturated
    // when huge; a value that is not a number is refused with a log line); with floats allowed a
    // written whole number is taken as a double.
    double doubleValue() const override;
    void setDoubleValue(double value) override;
    float floatValue() const { return float(doubleValue()); }
    void setFloatValue(float value) { setDoubleValue(value); }
    std::int64_t integerValue() const;
    void setIntegerValue(std::int64_t value);

    // The stepper's; writing enables or disables field and stepper, dimming the control to 0.5.
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;

    // The stepper's action: ends the editing, takes the stepper's value and sends the action.
    virtual void handleStepper(const std::shared_ptr<platform::ActionSender>& sender);
    // The text field's action (Return): reads what was typed and sends the action.
    virtual void handleTextField(const std::shared_ptr<platform::ActionSender>& sender);
    // Reads what was typed and sends the action.
    virtual void updateValues();
    // Reads the field's text as a number (0 when it is none), clamps it into the range and writes it
    // back: with floats as a decimal, otherwise truncated toward zero into the whole-number range.
    virtual void formatText();
    virtual void relayout();
    // The field gives up the keyboard; or takes it, when the control is in a window.
    virtual void clearFocus();
    virtual void requestFocus();

    // Drawn by its layers and subviews alone: the cell's text of the value is not drawn.
    void draw(const platform::Rect&) override { }
    void awakeFromNib() override;
    void setFrameSize(const platform::Size& size) override;
    void viewWillMoveToSuperview(const std::shared_ptr<platform::View>& superview) override;
    // Clamps the value into a range set since it was written.
    void viewDidMoveToWindow() override;

    void controlTextDidBeginEditing(const platform::Notification&) override;
    void controlTextDidEndEditing(const platform::Notification&) override;
    // Up and Down in the field step from what is typed, as the stepper's arrows do; the field keeps
    // the keyboard for the next key.
    bool controlDoCommandBySelector(platform::TextField& field, const std::string& selector) override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void initialize();
    // Puts the field and the stepper in, with this control as their target and the field's delegate.
    void attach();
    void sendActionToTarget();
    void showStepperValue();

    std::shared_ptr<Stepper> m_stepper;
    std::shared_ptr<platform::TextField> m_textField;
    std::shared_ptr<MUVStateBackgroundLayer> m_backgroundLayer = std::make_shared<MUVStateBackgroundLayer>();
    std::shared_ptr<QRVKUI::ActionCALayer> m_imageLayer = std::make_shared<QRVKUI::ActionCALayer>();
    std::shared_ptr<platform::Image> m_image;
    std::shared_ptr<platform::NumberValueFormatter> m_numberFormatter;
    std::string m_placeholderString;
    bool m_attached = false;
};

} // namespace VURIV
