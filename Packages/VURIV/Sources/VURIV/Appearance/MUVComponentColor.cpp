/*
 * Sets the background, text and stroke keys to selected and unselected colour pairs read from the
 * MUVColor palette when the object is built.
 */
#include "VURIV/Appearance/MUVComponentColor.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"

namespace VURIV {

using MUVUtils::MUVColor;
using QRVKUI::SelectedColor;

MUVComponentColor::MUVComponentColor()
{
    set(Key::background, SelectedColor(MUVColor::buttonDarkHighlightColor(), MUVColor::buttonColor()));
    set(Key::text, SelectedColor(MUVColor::secondaryColor(), MUVColor::textColor()));
    set(Key::stroke, SelectedColor(MUVColor::secondaryColor(), MUVColor::buttonDarkHighlightColor()));
}

} // namespace VURIV
