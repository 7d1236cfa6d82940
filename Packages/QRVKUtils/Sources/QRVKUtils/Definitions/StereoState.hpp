#pragma once

#include <optional>
#include <string_view>

namespace QRVKUtils {

enum class StereoState { normal, flipped, mono };

// "normal", "flipped", "mono"; only these exact texts read back.
std::string_view rawValue(StereoState state);
std::optional<StereoState> stereoStateFromRawValue(std::string_view text);

} // namespace QRVKUtils
