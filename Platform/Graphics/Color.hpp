#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace platform {

// Colour spaces are tags: there is no colour management, and converting between the RGB spaces
// keeps the components.
enum class ColorSpace { sRGB, genericRGB, deviceRGB, genericGray, deviceGray };

// A colour value: a space tag and red, green, blue, alpha components (gray spaces keep
// red = green = blue). Named system colours resolve against the current appearance when read.
class Color {
public:
    Color() = default;

    static Color sRGB(double red, double green, double blue, double alpha = 1);
    static Color calibratedRGB(double red, double green, double blue, double alpha = 1);
    static Color deviceRGB(double red, double green, double blue, double alpha = 1);
    static Color calibratedWhite(double white, double alpha = 1);
    static Color deviceWhite(double white, double alpha = 1);
    // Hue, saturation and brightness in 0...1 (hue 1 is a full turn).
    static Color calibratedHSB(double hue, double saturation, double brightness, double alpha = 1);
    static Color deviceHSB(double hue, double saturation, double brightness, double alpha = 1);

    // Named system colours. They are dynamic: every read of their components (and every drawing)
    // resolves them against the appearance current at that moment, so a colour kept from before an
    // appearance change follows it. Derived colours (alpha, blends, shades) are fixed.
    static Color controlAccentColor();
    static Color controlColor();
    static Color controlBackgroundColor();
    static Color controlTextColor();
    static Color secondaryLabelColor();
    static Color selectedControlColor();
    static Color disabledControlTextColor();
    static Color textColor();
    static Color grayColor();
    static Color blackColor();
    static Color whiteColor();
    static Color clearColor();

    ColorSpace colorSpace() const { return m_dynamic ? concrete().m_space : m_space; }
    // Whether the colour is a named system colour that follows the appearance.
    bool isDynamic() const { return m_dynamic != 0; }
    // The colour as the current appearance shows it; a fixed colour is itself.
    Color concrete() const;
    // The colour in another space; the RGB spaces convert by keeping the components, gray spaces
    // accept only gray colours (nothing otherwise).
    std::optional<Color> usingColorSpace(ColorSpace space) const;

    double redComponent() const { return m_dynamic ? concrete().m_red : m_red; }
    double greenComponent() const { return m_dynamic ? concrete().m_green : m_green; }
    double blueComponent() const { return m_dynamic ? concrete().m_blue : m_blue; }
    double alphaComponent() const { return m_dynamic ? concrete().m_alpha : m_alpha; }
    double whiteComponent() const { return (redComponent() + greenComponent() + blueComponent()) / 3; }
    double hueComponent() const;
    double saturationComponent() const;
    double brightnessComponent() const;
    void getRed(double* red, double* green, double* blue, double* alpha) const;
    void getHue(double* hue, double* saturation, double* brightness, double* alpha) const;

    Color withAlphaComponent(double alpha) const;
    // Blends `fraction` of `other` into this colour (alpha too); nothing when a fraction is not finite.
    std::optional<Color> blended(double fraction, const Color& other) const;
    // Shade toward black (0 = unchanged, 1 = black) and highlight toward white; alpha is kept.
    std::optional<Color> shadowWithLevel(double level) const;
    std::optional<Color> highlightWithLevel(double level) const;

    // Dynamic colours are equal when they name the same system colour; fixed ones by their components.
    bool operator==(const Color& other) const;
    std::string description() const;

private:
    Color(ColorSpace space, double r, double g, double b, double a)
        : m_space(space)
        , m_red(r)
        , m_green(g)
        , m_blue(b)
        , m_alpha(a)
    {
    }
    ColorSpace m_space = ColorSpace::sRGB;
    double m_red = 0;
    double m_green = 0;
    double m_blue = 0;
    double m_alpha = 0;
    // 0 for a fixed colour, else which named system colour this is.
    int m_dynamic = 0;

    static Color dynamic(int index);
};

std::ostream& operator<<(std::ostream& out, const Color& color);

} // namespace platform
