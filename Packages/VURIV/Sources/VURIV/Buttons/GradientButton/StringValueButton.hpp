#pragma once

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"

#include <optional>
#include <string>

namespace VURIV {

// A gradient button that carries a text value besides its title; without one its title stands in.
class StringValueButton : public GradientButton {
public:
    using GradientButton::GradientButton;

    std::string className() const override { return "VURIV.StringValueButton"; }

    std::string value() const { return m_value.value_or(title()); }
    // Absent clears the stored value.
    void setValue(std::optional<std::string> value) { m_value = std::move(value); }

private:
    std::optional<std::string> m_value;
};

// A disabled, backgroundless row of a list that draws one dark line across its middle. Always 10
// high and never on.
class ButtonSeparator : public StringValueButton {
public:
    ButtonSeparator();
    explicit ButtonSeparator(const platform::Coder& coder);

    std::string className() const override { return "VURIV.ButtonSeparator"; }

    const std::shared_ptr<QRVKUI::ActionCALayer>& line();
    double height() const { return m_height; }

    // Ignored: a separator is never on.
    void setState(platform::ControlStateValue) override { }
    // A line, not a button: Tab passes it by.
    bool acceptsKeyboardFocus() const override { return false; }
    void setFrameSize(const platform::Size& size) override;

private:
    void setUp();
    void placeLine();

    std::shared_ptr<QRVKUI::ActionCALayer> m_line;
    double m_height = 10;
};

} // namespace VURIV
