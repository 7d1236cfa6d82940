#pragma once

#include "VURIV/Controls/TextFields/ToolTipTextField.hpp"

#include "Platform/AppKit/Cell.hpp"

namespace VURIV {

// A field that takes only text reading as one decimal number (a tempo). Main thread only.
class TempoTextField : public ToolTipTextField {
public:
    // Accepts an empty text, or one decimal number with nothing after it but blanks; leading blanks
    // are skipped. It never proposes a replacement text.
    class OnlyDoubleValueFormatter : public platform::Formatter {
    public:
        std::optional<std::string> stringForObjectValue(const platform::Value& value) const override;
        std::optional<platform::Value> objectValueForString(const std::string& text) const override;
        bool isPartialStringValid(const std::string& partial) const override;
    };

    explicit TempoTextField(const platform::Rect& frame = {});
    explicit TempoTextField(const platform::Coder& coder);

    std::string className() const override { return "VURIV.TempoTextField"; }

private:
    void initialize();
};

} // namespace VURIV
