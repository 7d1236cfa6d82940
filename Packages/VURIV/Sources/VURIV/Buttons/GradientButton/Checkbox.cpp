/*
 * Every constructor builds the GradientButton base and then calls setup, which overwrites the
 * look. It sets the toggle type, no background, a 20 by 20 image, left text, a left-centred
 * interior, zero insets and the plain and active box images.
 */
#include "VURIV/Buttons/GradientButton/Checkbox.hpp"

#include "MUVIcon/Action.hpp"

namespace VURIV {

using namespace platform;

Checkbox::Checkbox(std::string title, ButtonType buttonType, std::optional<Size> size,
    std::optional<MUVUtils::ButtonImageState> imageState, std::optional<Size> imageSize,
    InteriorAlignment interiorAlignment, EdgeInsets insets)
    : GradientButton(std::move(title), buttonType, size, std::move(imageState), imageSize, interiorAlignment, insets)
{
    setup();
}

Checkbox::Checkbox(const Rect& frame)
    : GradientButton(frame)
{
    setup();
}

Checkbox::Checkbox(const Coder& coder)
    : GradientButton(coder)
{
    setup();
}

// Virtual, but when called from a constructor only this version runs.
void Checkbox::setup()
{
    setDrawsBackground(false);
    setImageSize({ 20, 20 });
    setButtonType(ButtonType::toggle);
    setAlignment(TextAlignment::left);
    setInteriorAlignment(InteriorAlignment::leftCenter);
    setImage(MUVIcon::Action::checkbox());
    setAlternateImage(MUVIcon::Action::checkboxActive());
    setInsets({ 0, 0, 0, 0 });
}

} // namespace VURIV
