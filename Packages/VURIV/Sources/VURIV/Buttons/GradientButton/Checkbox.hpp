#pragma once

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"

namespace VURIV {

// The library's check box: a toggling gradient button showing only the box image (ticked while on)
// and its title, left-aligned and centred vertically, without background or gradient.
class Checkbox : public GradientButton {
public:
    // Type, image size, alignment, insets and the two images given here are replaced by the set-up.
    explicit Checkbox(std::string title, platform::ButtonType buttonType = platform::ButtonType::toggle,
        std::optional<platform::Size> size = std::nullopt,
        std::optional<MUVUtils::ButtonImageState> imageState = std::nullopt,
        std::optional<platform::Size> imageSize = std::nullopt,
        InteriorAlignment interiorAlignment = InteriorAlignment::leftCenter,
        platform::EdgeInsets insets = { 0, 0, 0, 0 });
    explicit Checkbox(const platform::Rect& frame);
    explicit Checkbox(const platform::Coder& coder);

    std::string className() const override { return "VURIV.Checkbox"; }

    // Subclasses may run it again.
    virtual void setup();
};

} // namespace VURIV
