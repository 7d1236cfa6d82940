#pragma once

#include "Platform/AppKit/View.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <string>

namespace VURIVTests {

// The view drawn offscreen at `scale` pixels per point.
platform::qt::Bitmap snapshot(platform::View& view, double scale);

// Keeps the drawing as <build tree>/Packages/VURIV/Artefacts/<name>.png for a person to open, and
// answers the path.
std::string keepArtefact(const platform::qt::Bitmap& bitmap, const std::string& name);

// A pixel as 0xRRGGBB of its straight colour, and its alpha in 0...255.
unsigned rgbAt(const platform::qt::Bitmap& bitmap, int x, int y);
unsigned alphaAt(const platform::qt::Bitmap& bitmap, int x, int y);

// Whether two 0xRRGGBB colours differ by at most `tolerance` in every channel.
bool near(unsigned a, unsigned b, int tolerance = 6);

} // namespace VURIVTests
