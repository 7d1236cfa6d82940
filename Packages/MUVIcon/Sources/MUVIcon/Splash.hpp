#pragma once

#include "MUVIcon/MUVIcon.hpp"

#include <array>

// The splash pictures (480 × 300).
namespace MUVIcon::Splash {

// The five pictures' resources, by index.
inline constexpr std::array<const char*, 5> resources { "muv-splash-01", "muv-splash-02", "muv-splash-03",
    "muv-splash-04", "muv-splash-05" };

// One of the five, drawn at random and loaded anew on every read; empty when its resource is missing.
ImagePtr splashImage();

} // namespace MUVIcon::Splash
