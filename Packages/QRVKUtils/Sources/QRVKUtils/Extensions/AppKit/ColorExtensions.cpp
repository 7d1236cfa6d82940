/*
 * Colour helpers on the platform's colour, shadow, layer and path types. They convert colours to
 * and from hex and comma texts, test and adjust brightness, make random colours and build preset
 * shadows. The RGB readers first pass through working, which keeps device and generic RGB colours
 * and converts others to the requested space, falling back to the original. Random values come
 * from OpenSSL's RAND_bytes through uniformRandom, which maps 64 random bits onto an inclusive
 * range.
 */
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include "Platform/Foundation/CLocaleNumber.hpp"
#include "Platform/Graphics/Layer.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace QRVKUtils {

using namespace platform;

namespace {

    // The working colour of the RGB-reading operations: device and generic RGB colours as they are,
    // others converted to `space`, or as they are when that fails.
    Color working(const Color& color, ColorSpace space)
    {
        if (color.colorSpace() == ColorSpace::deviceRGB || color.colorSpace() == ColorSpace::genericRGB)
            return color;
        return color.usingColorSpace(space).value_or(color);
    }

    std::string shortest(double value)
    {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        std::string text(buffer, result.ptr);
        // to_chars gives the shortest text that reads back exactly, so 1 would print as "1".
        // Adding ".0" makes it "1.0", while exponent forms and inf or nan stay as they are.
        if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos)
            text += ".0";
        return text;
    }

    std::uint64_t randomBits()
    {
        std::uint64_t value = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) {
            // Used only when OpenSSL cannot supply bytes; there is one generator per thread,
            // seeded once.
            static thread_local std::mt19937_64 fallback { std::random_device {}() };
            value = fallback();
        }
        return value;
    }

    std::shared_ptr<Shadow> shadow(const Color& color, double alpha, double blur, Size offset)
    {
        auto s = Shadow::make();
        s->setShadowColor(color.withAlphaComponent(alpha));
        s->setShadowBlurRadius(blur);
        s->setShadowOffset(offset);
        return s;
    }

} // namespace

const std::shared_ptr<Appearance>& darkAppearance()
{
    // Looked up once and shared by every caller.
    static const std::shared_ptr<Appearance> appearance = Appearance::named(Appearance::darkAquaName);
    return appearance;
}

Color colorWithRGB(std::int64_t rgb)
{
    // Only the low 24 bits count. Example: 0x336699 gives red 0x33 / 255 = 0.2, green 0.4, blue
    // 0.6, opaque.
    return Color::sRGB(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, 1.0);
}

std::optional<Color> colorWithHTMLString(const std::string& html)
{
    std::string text;
    for (char c : html)
        if (c != '#')
            text += c;
    // Reads as a scanner does: blanks and line breaks skipped, an optional "0x" or "0X", then as many
    // hexadecimal digits as follow.
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return std::nullopt;
    // The prefix is skipped only before a hex digit, so "0x" alone reads as the single digit 0,
    // which is black.
    if (text.size() - start > 2 && text[start] == '0' && (text[start + 1] == 'x' || text[start + 1] == 'X')
        && std::isxdigit(static_cast<unsigned char>(text[start + 2])))
        start += 2;
    std::size_t length = 0;
    while (start + length < text.size() && std::isxdigit(static_cast<unsigned char>(text[start + length])))
        ++length;
    if (length == 0)
        return std::nullopt;
    // Leading zeros do not count towards the 64 bits; a longer number saturates, as the scanner does.
    while (length > 1 && text[start] == '0') {
        ++start;
        --length;
    }
    std::uint64_t value = std::numeric_limits<std::uint64_t>::max();
    // More than 16 significant digits keep the all-ones value, whose low 24 bits give white.
    // Trailing non-hex text is ignored, so "12zz" reads as 0x12.
    if (length <= 16)
        std::from_chars(text.data() + start, text.data() + start + length, value, 16);
    return colorWithRGB(static_cast<std::int64_t>(value & 0xffffff));
}

std::string hexString(const Color& color)
{
    double r, g, b, a;
    color.getRed(&r, &g, &b, &a);
    auto channel = [](double c) {
        // Components outside 0...1 or not finite have no two-digit form; they are clamped.
        const double v = std::isfinite(c) ? std::clamp(c * 255.0, 0.0, 255.0) : 0;
        return static_cast<int>(v);
    };
    // Room for the hash, six digits and the terminator.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", channel(r), channel(g), channel(b));
    return buffer;
}

std::array<float, 4> floatArray(const Color& color)
{
    const Color c = working(color, ColorSpace::genericRGB);
    return { static_cast<float>(c.redComponent()), static_cast<float>(c.greenComponent()),
        static_cast<float>(c.blueComponent()), static_cast<float>(c.alphaComponent()) };
}

std::string rgbaString(const Color& color)
{
    const Color c = working(color, ColorSpace::genericRGB);
    // Example: an opaque RGB of 1, 0.5, 0 gives "1.0,0.5,0.0,1.0".
    return shortest(c.redComponent()) + "," + shortest(c.greenComponent()) + "," + shortest(c.blueComponent()) + ","
        + shortest(c.alphaComponent());
}

std::optional<Color> parseRGBAString(const std::string& text)
{
    std::vector<double> numbers;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string piece = text.substr(start, end - start);
        const auto first = piece.find_first_not_of(" \t\r\n");
        const auto last = piece.find_last_not_of(" \t\r\n");
        piece = first == std::string::npos ? std::string() : piece.substr(first, last - first + 1);
        // Blank or unreadable pieces are skipped rather than refused, so "1, x, 0.5, 0, 1" reads
        // as 1, 0.5, 0, 1. Numbers beyond four are ignored.
        if (!piece.empty()) {
            // strtod in the C locale, the whole piece consumed.
            if (auto value = platform::cLocaleDouble(piece))
                numbers.push_back(*value);
        }
        start = end + 1;
    }
    if (numbers.size() < 4)
        return std::nullopt;
    // Empty when the conversion to generic RGB fails.
    return Color::calibratedRGB(numbers[0], numbers[1], numbers[2], numbers[3]).usingColorSpace(ColorSpace::genericRGB);
}

bool isLight(const Color& color)
{
    double r, g, b, a;
    color.getRed(&r, &g, &b, &a);
    // These are the Rec. 601 luma weights 0.299, 0.587 and 0.114. Pure green scores 0.587 and is
    // light; pure red scores 0.299 and is dark.
    return (r * 299 + g * 587 + b * 114) / 1000 >= 0.5;
}

bool isApproximately(const Color& color, const Color& other)
{
    // Each channel must be within 0.1, read without converting either colour; alpha is not
    // compared.
    return std::fabs(color.redComponent() - other.redComponent()) < 0.1
        && std::fabs(color.greenComponent() - other.greenComponent()) < 0.1
        && std::fabs(color.blueComponent() - other.blueComponent()) < 0.1;
}

Color darker(const Color& color, double level)
{
    // The colour itself when no shade can be made.
    return color.shadowWithLevel(level).value_or(color);
}
Color lighter(const Color& color, double level)
{
    return color.highlightWithLevel(level).value_or(color);
}

Color changeBrightness(const Color& color, double amount)
{
    const Color c = working(color, ColorSpace::deviceRGB);
    // The sum is passed on as it is; the hue and saturation stay.
    return Color::calibratedHSB(
        c.hueComponent(), c.saturationComponent(), c.brightnessComponent() + amount, c.alphaComponent());
}

double uniformRandom(double lo, double hi)
{
    constexpr std::uint64_t top = std::uint64_t(1) << 53;
    // Rejection sampling keeps 0...2^53 (2^53 + 1 values) exactly uniform.
    constexpr std::uint64_t span = top + 1;
    // The largest multiple of span that fits; draws at or above it are redrawn so every remainder
    // is equally likely.
    constexpr std::uint64_t limit
        = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % span;
    std::uint64_t n;
    do
        n = randomBits();
    while (n >= limit);
    n %= span;
    // Remainder 2^53 yields hi exactly, so both ends are reachable; otherwise n / 2^53 scales from
    // lo to hi.
    if (n == top)
        return hi;
    return lo + static_cast<double>(n) * 0x1p-53 * (hi - lo);
}

Color randomColor()
{
    const double r = uniformRandom(0.05, 0.95);
    const double g = uniformRandom(0.05, 0.95);
    const double b = uniformRandom(0.05, 0.95);
    return Color::calibratedRGB(r, g, b, 1);
}

Color randomPastelColor()
{
    // Only red varies; green 0.3 and blue 0.2 are fixed.
    return Color::calibratedRGB(uniformRandom(0.05, 0.95), 0.3, 0.2, 1);
}

Color randomGrayColor()
{
    const double g = uniformRandom(0, 1);
    return Color::calibratedRGB(g, g, g, 1);
}

std::shared_ptr<Shadow> basicShadow()
{
    return shadow(Color::blackColor(), 0.7, 5, { 2, -2 });
}
std::shared_ptr<Shadow> glowShadow()
{
    return shadow(Color::whiteColor(), 0.7, 8, { 0, 0 });
}
std::shared_ptr<Shadow> dropShadow()
{
    return shadow(Color::blackColor(), 0.4, 4, { 2, -2 });
}

void applyShadow(Layer& layer, const Shadow& shadow)
{
    // A layer keeps shadow colour and opacity apart, so the alpha moves into the opacity and the
    // colour is made opaque.
    layer.setShadowColor(shadow.shadowColor().withAlphaComponent(1));
    layer.setShadowOpacity(float(shadow.shadowColor().alphaComponent()));
    layer.setShadowRadius(shadow.shadowBlurRadius());
    layer.setShadowOffset(shadow.shadowOffset());
}

Path toCGPath(const BezierPath& bezier)
{
    Path path;
    // Three slots, enough for a curve's two control points and end point; move and line use the
    // first.
    Point points[3];
    for (int i = 0; i < bezier.elementCount(); ++i) {
        switch (bezier.elementAtIndex(i, points)) {
        case PathElementType::moveTo:
            path.moveTo(points[0]);
            break;
        case PathElementType::lineTo:
            path.lineTo(points[0]);
            break;
        case PathElementType::curveTo:
            path.curveTo(points[0], points[1], points[2]);
            break;
        case PathElementType::closePath:
            path.closeSubpath();
            break;
        }
    }
    return path;
}

} // namespace QRVKUtils
