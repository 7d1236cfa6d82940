#pragma once

#include "Platform/AppKit/Slider.hpp"

#include <functional>

namespace VURIV {

// A slider that knows a default value: a click with Option alone puts it back there and sends the
// action; a double-click runs an optional closure. Main thread only.
class ResettableSlider : public platform::Slider {
public:
    ResettableSlider();
    explicit ResettableSlider(const platform::Rect& frame);
    // From an interface file: the slider's properties, then an optional "defaultValue".
    explicit ResettableSlider(const platform::Coder& coder);
    ~ResettableSlider() override;

    std::string className() const override { return "VURIV.ResettableSlider"; }

    virtual double defaultValue() const { return m_defaultValue; }
    virtual void setDefaultValue(double value) { m_defaultValue = value; }
    const std::function<void()>& doubleClickAction() const { return m_doubleClickAction; }
    virtual void setDoubleClickAction(std::function<void()> action) { m_doubleClickAction = std::move(action); }

    // The value becomes the default, then the action goes to the target with the slider as sender.
    virtual void resetValue();

    bool acceptsFirstResponder() const override { return false; }
    // The platform's tracking first; then the double-click closure (click count 2 or more), then
    // the reset when Option is the only modifier held.
    void mouseDown(const platform::Event& event) override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

protected:
    ResettableSlider(const platform::Rect& frame, std::shared_ptr<platform::SliderCell> cell);
    ResettableSlider(const platform::Coder& coder, std::shared_ptr<platform::SliderCell> cell);

private:
    double m_defaultValue = 0;
    std::function<void()> m_doubleClickAction;
};

} // namespace VURIV
