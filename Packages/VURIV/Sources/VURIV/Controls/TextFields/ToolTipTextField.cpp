/*
 * Copies a field's string value into its tooltip and provides the cells that place text in the
 * middle or at the bottom of a field. Each aligned field passes its own cell to the base
 * constructor, also when decoding, and then sets its text from the default value.
 */
#include "VURIV/Controls/TextFields/ToolTipTextField.hpp"

namespace VURIV {

using namespace platform;

void ToolTipTextField::setStringValue(const std::string& text)
{
    TextField::setStringValue(text);
    // This runs after the base stores the text, so the tooltip shows the latest written value.
    setToolTip(text);
}

VerticallyCenteredTextField::VerticallyCenteredTextField(const Rect& frame)
    : ToolTipTextField(frame, std::make_shared<VerticallyCenteredTextFieldCell>())
{
    initialize();
}

VerticallyCenteredTextField::VerticallyCenteredTextField(const Coder& coder)
    : ToolTipTextField(coder, std::make_shared<VerticallyCenteredTextFieldCell>())
{
    initialize();
}

void VerticallyCenteredTextField::initialize()
{
    // This goes through ToolTipTextField's setter, so the tooltip is reset too.
    // BottomAlignedTextField uses the plain TextField setter, which leaves its tooltip alone.
    setStringValue(m_defaultValue);
}

BottomAlignedTextField::BottomAlignedTextField(const Rect& frame)
    : TextField(frame, std::make_shared<BottomAlignedTextFieldCell>())
{
    initialize();
}

BottomAlignedTextField::BottomAlignedTextField(const Coder& coder)
    : TextField(coder, std::make_shared<BottomAlignedTextFieldCell>())
{
    initialize();
}

void BottomAlignedTextField::initialize()
{
    setStringValue(m_defaultValue);
}

Rect VerticallyCenteredTextFieldCell::titleRectForBounds(const Rect& bounds) const
{
    const Rect r = TextFieldCell::titleRectForBounds(bounds);
    const double h = cellSize().height;
    // Shifts the text down by half the spare height. A 30-high title rect with 16-high text starts
    // 7 lower.
    return { r.origin.x, r.origin.y + (r.height() - h) * 0.5, r.width(), h };
}

Rect BottomAlignedTextFieldCell::titleRectForBounds(const Rect& bounds) const
{
    const Rect r = TextFieldCell::titleRectForBounds(bounds);
    const double h = cellSize().height;
    // All the spare height goes above the text. A 30-high title rect with 16-high text starts 14
    // lower.
    return { r.origin.x, r.origin.y + (r.height() - h), r.width(), h };
}

} // namespace VURIV
