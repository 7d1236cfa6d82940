/*
 * Converts MinimizableState to and from its raw text through one shared table, and to a control
 * state.
 */
#include "MUVUtils/PropertyWrappers/MinimizableState.hpp"

#include <array>
#include <utility>

namespace MUVUtils {

namespace {
    // Both lookups scan this table, so each case needs exactly one entry here.
    constexpr std::array<std::pair<MinimizableState, const char*>, 2> cases { {
        { MinimizableState::minimized, "minimized" },
        { MinimizableState::full, "full" },
    } };
}

std::string rawValue(MinimizableState state)
{
    for (const auto& [value, raw] : cases)
        if (value == state)
            return raw;
    // A state with no table entry yields the empty text.
    return {};
}

std::optional<MinimizableState> minimizableStateFromRawValue(const std::string& raw)
{
    for (const auto& [value, text] : cases)
        if (raw == text)
            return value;
    // Matching is exact and case-sensitive, so "Full" gives nothing.
    return std::nullopt;
}

platform::ControlStateValue stateValue(MinimizableState state)
{
    return state == MinimizableState::full ? platform::ControlStateValue::on : platform::ControlStateValue::off;
}

} // namespace MUVUtils
