#pragma once

#include "Platform/Graphics/ControlStateValue.hpp"

#include <optional>
#include <string>

namespace MUVUtils {

// Whether a panel shows all of itself or only its header; coded as its raw text.
enum class MinimizableState { minimized, full };

std::string rawValue(MinimizableState state);
std::optional<MinimizableState> minimizableStateFromRawValue(const std::string& raw);
// On for full, off for minimised.
platform::ControlStateValue stateValue(MinimizableState state);

} // namespace MUVUtils
