/*
 * Implements the colour value: constructors in fixed spaces, HSB conversion, component access and
 * blending. A dynamic colour keeps a nonzero index into the system table and resolves against
 * Appearance::current() each time it is used, so the same Color gives the dark or the light entry
 * depending on the calling thread's appearance at the moment of the call. Every operation that
 * reads components first turns a dynamic colour into a fixed one through concrete(), which is
 * never dynamic, so the recursion goes one level deep. Operations that take a level or a fraction
 * clamp it to 0...1 and give nothing for a non-finite value.
 */
#include "Platform/Graphics/Color.hpp"

#include "Platform/Graphics/Appearance.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

namespace platform {

namespace {

    // Splits the hue circle into six sectors. For example, h = 0.5, s = 1, v = 1 gives sector 3
    // with f = 0, so p = 0 and q = 1, which yields r = 0, g = 1, b = 1.
    void hsbToRgb(double h, double s, double v, double& r, double& g, double& b)
    {
        // Wraps any hue into 0...1: 1.25 becomes 0.25, and -0.25 becomes 0.75.
        h = h - std::floor(h);
        const double sector = h * 6;
        // The % 6 maps a sector of 6, which rounding can produce for h just below 1, back to 0.
        const int i = static_cast<int>(std::floor(sector)) % 6;
        const double f = sector - std::floor(sector);
        const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        switch (i) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            // Covers sector 5.
            r = v, g = p, b = q;
            break;
        }
    }

    bool isGray(ColorSpace space)
    {
        return space == ColorSpace::genericGray || space == ColorSpace::deviceGray;
    }

    // The system colour table: dark first, light second.
    struct Named {
        Color dark;
        Color light;
    };

    Color resolve(const Named& named)
    {
        const auto appearance = Appearance::current();
        // With no appearance, or a light one, the light entry is used.
        return appearance && appearance->isDark() ? named.dark : named.light;
    }

    // The system colour table, by the index a dynamic colour keeps (1 onwards).
    const Named& named(int index)
    {
        static const Named table[] = {
            { Color::sRGB(0, 0, 0, 0), Color::sRGB(0, 0, 0, 0) },
            { Color::sRGB(0.039, 0.518, 1.0), Color::sRGB(0.0, 0.478, 1.0) },
            { Color::sRGB(1, 1, 1, 0.25), Color::sRGB(1, 1, 1) },
            { Color::sRGB(0.118, 0.118, 0.118), Color::sRGB(1, 1, 1) },
            { Color::sRGB(1, 1, 1, 0.85), Color::sRGB(0, 0, 0, 0.85) },
            { Color::sRGB(1, 1, 1, 0.55), Color::sRGB(0, 0, 0, 0.5) },
            { Color::sRGB(0.247, 0.388, 0.545), Color::sRGB(0.702, 0.843, 1.0) },
            { Color::sRGB(1, 1, 1, 0.25), Color::sRGB(0, 0, 0, 0.25) },
            { Color::sRGB(1, 1, 1), Color::sRGB(0, 0, 0) },
        };
        return table[index];
    }

} // namespace

Color Color::dynamic(int index)
{
    // The components are resolved now, and the index is kept so that later calls resolve again
    // under the appearance current at that time.
    Color color = resolve(named(index));
    color.m_dynamic = index;
    return color;
}

Color Color::concrete() const
{
    // An index of zero marks a fixed colour.
    if (!m_dynamic)
        return *this;
    return resolve(named(m_dynamic));
}

bool Color::operator==(const Color& other) const
{
    // Dynamic colours compare by index alone, so two textColor values are equal whatever
    // appearance each was made under, and a dynamic colour never equals a fixed one with the same
    // components.
    if (m_dynamic || other.m_dynamic)
        return m_dynamic == other.m_dynamic;
    return m_space == other.m_space && m_red == other.m_red && m_green == other.m_green && m_blue == other.m_blue
        && m_alpha == other.m_alpha;
}

Color Color::sRGB(double r, double g, double b, double a)
{
    return { ColorSpace::sRGB, r, g, b, a };
}
Color Color::calibratedRGB(double r, double g, double b, double a)
{
    return { ColorSpace::genericRGB, r, g, b, a };
}
Color Color::deviceRGB(double r, double g, double b, double a)
{
    return { ColorSpace::deviceRGB, r, g, b, a };
}
Color Color::calibratedWhite(double w, double a)
{
    return { ColorSpace::genericGray, w, w, w, a };
}
Color Color::deviceWhite(double w, double a)
{
    return { ColorSpace::deviceGray, w, w, w, a };
}

Color Color::calibratedHSB(double h, double s, double v, double a)
{
    double r, g, b;
    hsbToRgb(h, s, v, r, g, b);
    return { ColorSpace::genericRGB, r, g, b, a };
}

Color Color::deviceHSB(double h, double s, double v, double a)
{
    double r, g, b;
    hsbToRgb(h, s, v, r, g, b);
    return { ColorSpace::deviceRGB, r, g, b, a };
}

Color Color::controlAccentColor()
{
    return dynamic(1);
}
Color Color::controlColor()
{
    return dynamic(2);
}
Color Color::controlBackgroundColor()
{
    return dynamic(3);
}
Color Color::controlTextColor()
{
    return dynamic(4);
}
Color Color::secondaryLabelColor()
{
    return dynamic(5);
}
Color Color::selectedControlColor()
{
    return dynamic(6);
}
Color Color::disabledControlTextColor()
{
    return dynamic(7);
}
Color Color::textColor()
{
    return dynamic(8);
}
Color Color::grayColor()
{
    return calibratedWhite(0.5);
}
Color Color::blackColor()
{
    return calibratedWhite(0);
}
Color Color::whiteColor()
{
    return calibratedWhite(1);
}
Color Color::clearColor()
{
    return calibratedWhite(0, 0);
}

// The conversion only relabels the components; it does no colour math between spaces. A gray
// target requires equal red, green and blue: sRGB(0.5, 0.5, 0.5) becomes gray, while sRGB(1, 0, 0)
// gives nothing.
std::optional<Color> Color::usingColorSpace(ColorSpace space) const
{
    if (m_dynamic)
        return concrete().usingColorSpace(space);
    if (space == m_space)
        return *this;
    if (isGray(space)) {
        if (m_red != m_green || m_green != m_blue)
            return std::nullopt;
    }
    return Color(space, m_red, m_green, m_blue, m_alpha);
}

double Color::hueComponent() const
{
    double h, s, b, a;
    // Computes all four HSB values and keeps only one.
    getHue(&h, &s, &b, &a);
    return h;
}

double Color::saturationComponent() const
{
    double h, s, b, a;
    getHue(&h, &s, &b, &a);
    return s;
}

double Color::brightnessComponent() const
{
    if (m_dynamic)
        return concrete().brightnessComponent();
    // Brightness is the largest component, the same value getHue reports.
    return std::max({ m_red, m_green, m_blue });
}

void Color::getRed(double* red, double* green, double* blue, double* alpha) const
{
    if (m_dynamic)
        return concrete().getRed(red, green, blue, alpha);
    if (red)
        *red = m_red;
    if (green)
        *green = m_green;
    if (blue)
        *blue = m_blue;
    if (alpha)
        *alpha = m_alpha;
}

void Color::getHue(double* hue, double* saturation, double* brightness, double* alpha) const
{
    if (m_dynamic)
        return concrete().getHue(hue, saturation, brightness, alpha);
    // For (1, 0.5, 0): max = 1, min = 0, and delta = 1, so h = 0.5 / 6 ≈ 0.083, saturation is 1
    // and brightness is 1. For (1, 0, 0.5), fmod gives -0.5, then -0.083, and wrapping gives ≈
    // 0.917.
    const double max = std::max({ m_red, m_green, m_blue });
    const double min = std::min({ m_red, m_green, m_blue });
    const double delta = max - min;
    double h = 0;
    // A gray colour has delta 0, so its hue is 0.
    if (delta > 0) {
        if (max == m_red)
            h = std::fmod((m_green - m_blue) / delta, 6.0);
        else if (max == m_green)
            h = (m_blue - m_red) / delta + 2;
        else
            h = (m_red - m_green) / delta + 4;
        h /= 6;
        if (h < 0)
            h += 1;
    }
    if (hue)
        *hue = h;
    if (saturation)
        *saturation = max > 0 ? delta / max : 0;
    if (brightness)
        *brightness = max;
    if (alpha)
        *alpha = m_alpha;
}

Color Color::withAlphaComponent(double alpha) const
{
    if (m_dynamic)
        return concrete().withAlphaComponent(alpha);
    Color c = *this;
    // Alpha is clamped to 0...1.
    c.m_alpha = std::clamp(alpha, 0.0, 1.0);
    return c;
}

std::optional<Color> Color::blended(double fraction, const Color& other) const
{
    if (m_dynamic)
        return concrete().blended(fraction, other);
    if (other.m_dynamic)
        return blended(fraction, other.concrete());
    if (!std::isfinite(fraction))
        return std::nullopt;
    const double f = std::clamp(fraction, 0.0, 1.0);
    auto mix = [f](double a, double b) { return a + (b - a) * f; };
    // Keeps the receiver's space, except that a gray receiver mixed with a non-gray colour becomes
    // genericRGB, since its components can differ. For example, calibratedWhite(1) blended at 0.5
    // with sRGB(1, 0, 0) gives genericRGB (1, 0.5, 0.5, 1).
    const ColorSpace space = isGray(m_space) && !isGray(other.m_space) ? ColorSpace::genericRGB : m_space;
    return Color(space, mix(m_red, other.m_red), mix(m_green, other.m_green), mix(m_blue, other.m_blue),
        mix(m_alpha, other.m_alpha));
}

std::optional<Color> Color::shadowWithLevel(double level) const
{
    if (m_dynamic)
        return concrete().shadowWithLevel(level);
    if (!std::isfinite(level))
        return std::nullopt;
    const double f = std::clamp(level, 0.0, 1.0);
    // Scales each component toward black: level 0.25 turns 0.8 into 0.6. Alpha is unchanged.
    return Color(m_space, m_red * (1 - f), m_green * (1 - f), m_blue * (1 - f), m_alpha);
}

std::optional<Color> Color::highlightWithLevel(double level) const
{
    if (m_dynamic)
        return concrete().highlightWithLevel(level);
    if (!std::isfinite(level))
        return std::nullopt;
    const double f = std::clamp(level, 0.0, 1.0);
    // Moves each component toward 1: level 0.5 turns 0.6 into 0.8. Alpha is unchanged.
    auto up = [f](double c) { return c + (1 - c) * f; };
    return Color(m_space, up(m_red), up(m_green), up(m_blue), m_alpha);
}

std::string Color::description() const
{
    if (m_dynamic)
        return concrete().description();
    // Indexed by the space's integer value, so the order of this array decides which name each
    // ColorSpace prints as.
    static const char* names[] = { "sRGB", "genericRGB", "deviceRGB", "genericGray", "deviceGray" };
    std::ostringstream out;
    out << names[static_cast<int>(m_space)] << " " << m_red << " " << m_green << " " << m_blue << " " << m_alpha;
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const Color& color)
{
    // A dynamic colour prints the components it resolves to on this thread.
    return out << color.description();
}

} // namespace platform
