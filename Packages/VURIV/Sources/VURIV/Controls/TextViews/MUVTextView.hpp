#pragma once

#include "Platform/AppKit/TextView.hpp"
#include "Platform/Graphics/StringDrawing.hpp"

#include <optional>
#include <string>

namespace VURIV {

// A text view with a placeholder shown while the text is empty. The placeholder is given as plain
// text and kept styled: grey at alpha 0.5 in the view's font at the time it is set (the small
// system font when the view has none). Main thread only.
class MUVTextView : public platform::TextView {
public:
    explicit MUVTextView(const platform::Rect& frame = {});
    explicit MUVTextView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.MUVTextView"; }

    const std::optional<std::string>& placeholderString() const { return m_placeholderString; }
    // Rebuilds the styled placeholder (an empty one for none).
    virtual void setPlaceholderString(std::optional<std::string> text);
    const std::optional<platform::AttributedString>& placeholderAttributedString() const
    {
        return m_placeholderAttributedString;
    }
    // What the view shows while its text is empty.
    void setPlaceholderAttributedString(std::optional<platform::AttributedString> text);

private:
    std::optional<platform::AttributedString> m_placeholderAttributedString;
    std::optional<std::string> m_placeholderString;
};

} // namespace VURIV
