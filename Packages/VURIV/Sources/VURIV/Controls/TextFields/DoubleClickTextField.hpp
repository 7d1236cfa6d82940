#pragma once

#include "VURIV/Controls/TextFields/ToolTipTextField.hpp"

namespace VURIV {

// A field that turns editable and selectable and takes the keyboard on a double click, and stays
// editable afterwards. It sends its action whenever editing ends. Main thread only.
class DoubleClickTextField : public ToolTipTextField {
public:
    explicit DoubleClickTextField(const platform::Rect& frame = {});
    explicit DoubleClickTextField(const platform::Coder& coder);

    std::string className() const override { return "VURIV.DoubleClickTextField"; }

    virtual void edit();

    bool acceptsFirstResponder() const override { return true; }
    // The base's handling, then edit() on a click count of 2 or more.
    void mouseUp(const platform::Event& event) override;

private:
    void initialize();
};

} // namespace VURIV
