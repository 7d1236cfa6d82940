/*
 * Classifies, labels and codes the two alignment enums. Encoding writes caseName, and decoding
 * maps a name back through caseName, so one name list serves both directions.
 */
#include "VURIV/Buttons/GradientButton/GradientButtonAlignment.hpp"

#include <vector>

namespace VURIV {

using Interior = GradientButtonInteriorAlignment;
using ImageSide = GradientButtonImageAlignment;

// isLeft and isCenter together cover all five cases, and no case is in both.
bool isLeft(Interior alignment)
{
    return alignment == Interior::left || alignment == Interior::leftStacked || alignment == Interior::leftCenter;
}

bool isCenter(Interior alignment)
{
    return alignment == Interior::center || alignment == Interior::centerStacked;
}

std::string description(Interior alignment)
{
    switch (alignment) {
    case Interior::center:
        return "Center";
    case Interior::centerStacked:
        return "Center Stacked";
    case Interior::left:
        return "Left";
    case Interior::leftStacked:
        return "Left Stacked";
    case Interior::leftCenter:
        return "Left Center";
    }
    // Reached only for a value outside the five cases; it gives an empty string.
    return {};
}

std::string caseName(Interior alignment)
{
    // Indexed by the enum's underlying value, so this order must match the declaration order of
    // GradientButtonInteriorAlignment.
    static const char* const names[] = { "center", "centerStacked", "left", "leftStacked", "leftCenter" };
    return names[int(alignment)];
}

std::string caseName(ImageSide alignment)
{
    return alignment == ImageSide::left ? "left" : "right";
}

void encode(platform::Encoder& encoder, Interior alignment)
{
    platform::encodeEnumCase(encoder, caseName(alignment));
}

void encode(platform::Encoder& encoder, ImageSide alignment)
{
    platform::encodeEnumCase(encoder, caseName(alignment));
}

Interior decodeInteriorAlignment(const platform::Decoder& decoder)
{
    static const std::vector<std::string> names { "center", "centerStacked", "left", "leftStacked", "leftCenter" };
    const auto decoded = platform::decodeEnumCase(decoder, names);
    // A decoded name that matches no case throws dataCorrupted with the name in the message.
    for (auto alignment : allInteriorAlignments)
        if (caseName(alignment) == decoded.caseName)
            return alignment;
    throw platform::DecodingError::dataCorrupted(decoder.codingPath(), "Unknown alignment " + decoded.caseName);
}

ImageSide decodeImageAlignment(const platform::Decoder& decoder)
{
    static const std::vector<std::string> names { "left", "right" };
    const auto decoded = platform::decodeEnumCase(decoder, names);
    // Any name other than "left" gives right.
    return decoded.caseName == "left" ? ImageSide::left : ImageSide::right;
}

} // namespace VURIV
