#pragma once

#include "Platform/AppKit/TextField.hpp"

#include <string>

namespace VURIV {

// A text field whose string value is also its tooltip, so a text cut short by the field's width can
// still be read in full. Only string-value writes update the tooltip (typing does not).
class ToolTipTextField : public platform::TextField {
public:
    using platform::TextField::TextField;

    std::string className() const override { return "VURIV.ToolTipTextField"; }

    void setStringValue(const std::string& text) override;
};

// A tooltip text field whose text is centred vertically in the field. A new field is empty, also
// when an interface file gave it a text: its cell is replaced by a plain one of its own kind.
class VerticallyCenteredTextField : public ToolTipTextField {
public:
    explicit VerticallyCenteredTextField(const platform::Rect& frame);
    explicit VerticallyCenteredTextField(const platform::Coder& coder);

    std::string className() const override { return "VURIV.VerticallyCenteredTextField"; }

    // Only stored.
    const std::string& defaultValue() const { return m_defaultValue; }
    void setDefaultValue(std::string value) { m_defaultValue = std::move(value); }

private:
    void initialize();
    std::string m_defaultValue;
};

// A plain text field whose text sits on the field's bottom edge; empty when new, like the centred one.
class BottomAlignedTextField : public platform::TextField {
public:
    explicit BottomAlignedTextField(const platform::Rect& frame);
    explicit BottomAlignedTextField(const platform::Coder& coder);

    std::string className() const override { return "VURIV.BottomAlignedTextField"; }

    const std::string& defaultValue() const { return m_defaultValue; }
    void setDefaultValue(std::string value) { m_defaultValue = std::move(value); }

private:
    void initialize();
    std::string m_defaultValue;
};

// The cells behind the aligned fields: the platform's title rectangle, narrowed to the height the
// text needs and placed in its middle or at its bottom (text fields are flipped: larger y is lower).
class VerticallyCenteredTextFieldCell : public platform::TextFieldCell {
public:
    platform::Rect titleRectForBounds(const platform::Rect& bounds) const override;
};

class BottomAlignedTextFieldCell : public platform::TextFieldCell {
public:
    platform::Rect titleRectForBounds(const platform::Rect& bounds) const override;
};

} // namespace VURIV
