/*
 * Converts stereo states to and from their texts through one three-row table searched in order, so
 * each text is defined in one place.
 */
#include "QRVKUtils/Definitions/StereoState.hpp"

#include <array>
#include <utility>

namespace QRVKUtils {

namespace {

    constexpr std::array<std::pair<StereoState, std::string_view>, 3> rawValues { {
        { StereoState::normal, "normal" },
        { StereoState::flipped, "flipped" },
        { StereoState::mono, "mono" },
    } };

} // namespace

std::string_view rawValue(StereoState state)
{
    for (auto [candidate, text] : rawValues) {
        if (candidate == state)
            return text;
    }
    // A value outside the table, such as one cast from an integer, gives an empty view.
    return {};
}

std::optional<StereoState> stereoStateFromRawValue(std::string_view text)
{
    for (auto [state, candidate] : rawValues) {
        if (candidate == text)
            return state;
    }
    return std::nullopt;
}

} // namespace QRVKUtils
