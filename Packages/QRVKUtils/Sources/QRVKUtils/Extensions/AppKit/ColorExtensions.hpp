#pragma once

#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/BezierPath.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Path.hpp"
#include "Platform/Graphics/Shadow.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Layer;
}

// The kit's look helpers: the shared dark appearance, colour texts and shades, random colours,
// ready-made shadows and the layer path of a bezier path.
namespace QRVKUtils {

// The dark appearance, looked up once; the same object on every read.
const std::shared_ptr<platform::Appearance>& darkAppearance();

// Red from bits 16–23, green 8–15, blue 0–7 (higher bits ignored), alpha 1.
platform::Color colorWithRGB(std::int64_t rgb);
// "#FF8000", "FF8000", " FF8000", "0xFF8000", "abc" (= 0xABC): every "#" removed, then a hexadecimal
// number scanned from the start (leading blanks skipped, "0x" accepted); nothing when no digit can be read.
std::optional<platform::Color> colorWithHTMLString(const std::string& html);
// "#RRGGBB" from the unconverted components, each × 255 truncated.
std::string hexString(const platform::Color& color);
// Red, green, blue, alpha of the colour in generic RGB, single precision.
std::array<float, 4> floatArray(const platform::Color& color);
// "r,g,b,a" in generic RGB, each the shortest text that reads back as the same double ("1.0").
std::string rgbaString(const platform::Color& color);
// The first four numbers of a comma-separated list (other pieces dropped) as a generic-RGB colour;
// nothing with fewer than four.
std::optional<platform::Color> parseRGBAString(const std::string& text);

// (0.299 r + 0.587 g + 0.114 b) ≥ 0.5.
bool isLight(const platform::Color& color);
// Red, green and blue each differ by less than 0.1.
bool isApproximately(const platform::Color& color, const platform::Color& other);

// Shade toward black by `level` (0 unchanged, 1 black); the colour itself when it cannot be shaded.
platform::Color darker(const platform::Color& color, double level);
// Highlight toward white by `level`; the colour itself when none can be made.
platform::Color lighter(const platform::Color& color, double level);
// Brightness plus `amount` (not clamped) in device RGB.
platform::Color changeBrightness(const platform::Color& color, double amount);

// New random colours on every call.
platform::Color randomColor();
platform::Color randomPastelColor();
platform::Color randomGrayColor();
// A uniform number in [lo, hi], both ends included.
double uniformRandom(double lo, double hi);

// New shadows on every call: black 0.7 blur 5 offset (2, −2); white 0.7 blur 8; black 0.4 blur 4 (2, −2).
std::shared_ptr<platform::Shadow> basicShadow();
std::shared_ptr<platform::Shadow> glowShadow();
std::shared_ptr<platform::Shadow> dropShadow();
// Makes the layer cast the shadow as a view given it shows it: the colour's alpha becomes the
// layer's shadow opacity and the blur radius its shadow radius, which the layer blurs by.
void applyShadow(platform::Layer& layer, const platform::Shadow& shadow);

// The layer path with the bezier path's moves, lines, curves and closes.
platform::Path toCGPath(const platform::BezierPath& path);

} // namespace QRVKUtils
