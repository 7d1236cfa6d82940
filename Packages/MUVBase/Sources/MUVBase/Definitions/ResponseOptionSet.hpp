#pragma once

#include <cstdint>
#include <optional>

namespace MUVBase {

// Whether a question is asked again.
enum class ResponseOptionSet : std::int64_t { ask = 0, always = 1, never = 2 };

inline std::int64_t rawValue(ResponseOptionSet option)
{
    return static_cast<std::int64_t>(option);
}

// 0 to 2; any other number gives nothing.
inline std::optional<ResponseOptionSet> responseOptionSetFromRawValue(std::int64_t value)
{
    if (value < 0 || value > 2)
        return std::nullopt;
    return static_cast<ResponseOptionSet>(value);
}

} // namespace MUVBase
