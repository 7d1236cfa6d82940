#pragma once

#include "Platform/Graphics/Image.hpp"

#include <memory>

namespace platform::test {

// A picture of `size` whose top half is red (0xff0000) and bottom half blue (0x0000ff), drawn at
// whatever pixel size it is shown at: where it lands and which way up is read from two pixels.
std::shared_ptr<Image> redOverBlue(Size size);

} // namespace platform::test
