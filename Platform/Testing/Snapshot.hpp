#pragma once

#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <string>

namespace platform::test {

// The view and its subviews drawn offscreen at `scale` pixels per point, as a person would see them.
qt::Bitmap snapshot(View& view, double scale = 1);

// Keeps the drawing as <folder of the test program>/Artefacts/<name>.png for a person to open, and
// answers the path.
std::string keepArtefact(const qt::Bitmap& bitmap, const std::string& name);

// A pixel as 0xRRGGBB of its straight colour, and its alpha in 0...255.
unsigned rgbAt(const qt::Bitmap& bitmap, int x, int y);
unsigned alphaAt(const qt::Bitmap& bitmap, int x, int y);

// Whether two 0xRRGGBB colours differ by at most `tolerance` in every channel.
bool near(unsigned a, unsigned b, int tolerance = 6);
// Whether the colour's components are within 0.02 of `red`, `green` and `blue`.
bool near(const Color& color, double red, double green, double blue);

} // namespace platform::test
