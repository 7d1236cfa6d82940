#pragma once

#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <gtest/gtest.h>

#include <string>

namespace platform::testing {

// Compares a drawing with the reference PNG Tests/Golden/<name>.png. Channels may differ by a small
// amount (font rasterisers and antialiasing vary slightly), and a few pixels by more. With
// MUV_UPDATE_GOLDEN=1 the reference is written instead. On a mismatch the drawing is kept in the
// build tree next to the references' name for a person to look at.
::testing::AssertionResult matchesGolden(const qt::Bitmap& bitmap, const std::string& name);

} // namespace platform::testing
