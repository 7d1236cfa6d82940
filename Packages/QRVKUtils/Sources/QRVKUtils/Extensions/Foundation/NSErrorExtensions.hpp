#pragma once

#include "Platform/Foundation/Error.hpp"

#include <optional>
#include <string>

namespace QRVKUtils {

// The system's one way of making an error: code 1 and the main bundle's identifier as domain
// ("QRVKUtils" when there is none) unless given; the description is the only user information.
// The defaults are worked out at each call.
platform::Error makeError(
    std::string description, std::int64_t code = 1, std::optional<std::string> domain = std::nullopt);

} // namespace QRVKUtils
