#pragma once

#include "Platform/Foundation/Url.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace MUVInterchange {

// The URL schemes the suite knows: its own and that of an outside sound service.
enum class MUVURLScheme { muvola, epidemic };

std::string rawValue(MUVURLScheme scheme);
// Exactly "muvola" or "epidemic"; anything else gives nothing.
std::optional<MUVURLScheme> muvURLSchemeFromRawValue(std::string_view text);
// The raw value followed by "://".
std::string urlPrefix(MUVURLScheme scheme);

// Whether the URL has a scheme that, lower-cased, is "muvola" / "epidemic".
bool isMuvola(const platform::Url& url);
bool isEpidemic(const platform::Url& url);

} // namespace MUVInterchange
