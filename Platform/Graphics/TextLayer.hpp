#pragma once

#include "Platform/Graphics/Font.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Graphics/StringDrawing.hpp"

#include <string>
#include <variant>

namespace platform {

enum class TextLayerAlignmentMode { natural, left, right, center, justified };
enum class TextLayerTruncationMode { none, start, middle, end };

// What a text layer shows: nothing, plain text or attributed text.
using TextLayerString = std::variant<std::monostate, std::string, AttributedString>;

// A layer that draws a string from the top of its bounds in a font, size and colour, aligned,
// wrapped or truncated as set.
class TextLayer : public Layer {
public:
    static std::shared_ptr<TextLayer> make() { return std::make_shared<TextLayer>(); }

    TextLayer() = default;
    TextLayer(const TextLayer& other) = default;
    explicit TextLayer(const Layer& other)
        : Layer(other)
    {
    }

    const TextLayerString& string() const { return m_string; }
    void setString(TextLayerString string);
    // The face (nullptr: the system font); its size comes from fontSize.
    const std::shared_ptr<Font>& font() const { return m_font; }
    void setFont(std::shared_ptr<Font> font);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size);
    const Color& foregroundColor() const { return m_foregroundColor; }
    void setForegroundColor(Color color);
    TextLayerAlignmentMode alignmentMode() const { return m_alignment; }
    void setAlignmentMode(TextLayerAlignmentMode mode) { m_alignment = mode; }
    bool isWrapped() const { return m_wrapped; }
    void setWrapped(bool wrapped) { m_wrapped = wrapped; }
    TextLayerTruncationMode truncationMode() const { return m_truncation; }
    void setTruncationMode(TextLayerTruncationMode mode) { m_truncation = mode; }
    bool allowsFontSubpixelQuantization() const { return m_subpixelQuantization; }
    void setAllowsFontSubpixelQuantization(bool on) { m_subpixelQuantization = on; }

    // The font at fontSize that plain strings are drawn in.
    std::shared_ptr<Font> resolvedFont() const;

    AnimatableValue valueForKey(const std::string& key) const override;
    bool setValueForKey(const std::string& key, const AnimatableValue& value) override;
    void drawInContext(GraphicsContext& context) override;

private:
    TextLayerString m_string;
    std::shared_ptr<Font> m_font;
    double m_fontSize = 36;
    Color m_foregroundColor = Color::whiteColor();
    TextLayerAlignmentMode m_alignment = TextLayerAlignmentMode::natural;
    bool m_wrapped = false;
    TextLayerTruncationMode m_truncation = TextLayerTruncationMode::none;
    bool m_subpixelQuantization = false;
    mutable std::shared_ptr<Font> m_resolvedFont;
};

} // namespace platform
