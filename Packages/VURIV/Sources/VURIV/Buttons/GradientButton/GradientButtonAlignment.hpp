#pragma once

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"

#include <array>
#include <string>

namespace VURIV {

// How a gradient button arranges its image and title.
enum class GradientButtonInteriorAlignment { center, centerStacked, left, leftStacked, leftCenter };
// The side of the image in the centre arrangement.
enum class GradientButtonImageAlignment { left, right };

inline constexpr std::array<GradientButtonInteriorAlignment, 5> allInteriorAlignments {
    GradientButtonInteriorAlignment::center, GradientButtonInteriorAlignment::centerStacked,
    GradientButtonInteriorAlignment::left, GradientButtonInteriorAlignment::leftStacked,
    GradientButtonInteriorAlignment::leftCenter
};
inline constexpr std::array<GradientButtonImageAlignment, 2> allImageAlignments { GradientButtonImageAlignment::left,
    GradientButtonImageAlignment::right };

bool isLeft(GradientButtonInteriorAlignment alignment);
bool isCenter(GradientButtonInteriorAlignment alignment);
// "Center", "Center Stacked", "Left", "Left Stacked", "Left Center".
std::string description(GradientButtonInteriorAlignment alignment);
std::string caseName(GradientButtonInteriorAlignment alignment);
std::string caseName(GradientButtonImageAlignment alignment);

// Keyed form: { "<case>": {} }; decoding throws a DecodingError unless there is exactly one known key.
void encode(platform::Encoder& encoder, GradientButtonInteriorAlignment alignment);
void encode(platform::Encoder& encoder, GradientButtonImageAlignment alignment);
GradientButtonInteriorAlignment decodeInteriorAlignment(const platform::Decoder& decoder);
GradientButtonImageAlignment decodeImageAlignment(const platform::Decoder& decoder);

} // namespace VURIV
