/*
 * Builds errors whose domain falls back to the main bundle's identifier, storing the description
 * as a text value under the localized-description key.
 */
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"

#include "Platform/Foundation/Bundle.hpp"

namespace QRVKUtils {

platform::Error makeError(std::string description, std::int64_t code, std::optional<std::string> domain)
{
    auto errorDomain = domain ? *domain : platform::Bundle::main()->bundleIdentifier().value_or("QRVKUtils");
    return platform::Error(std::move(errorDomain), code,
        { { platform::NSLocalizedDescriptionKey, platform::Value(std::move(description)) } });
}

} // namespace QRVKUtils
