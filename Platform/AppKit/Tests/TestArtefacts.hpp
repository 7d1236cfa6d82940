#pragma once

#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <string>

namespace platform {
class View;
}

namespace platform::test {

// The view and its subviews drawn at `scale`, as a person would see them.
qt::Bitmap snapshot(View& view, double scale = 1);
// Keeps the picture as <test folder>/Artefacts/<name>.png; answers the path.
std::string keepArtefact(const qt::Bitmap& bitmap, const std::string& name);
// The colour at a pixel as 0xRRGGBB.
unsigned rgbAt(const qt::Bitmap& bitmap, int x, int y);

} // namespace platform::test
