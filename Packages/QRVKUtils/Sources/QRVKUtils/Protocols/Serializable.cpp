/*
 * Non-template helpers behind Serializable. They log an encoding failure, turn an optional binary
 * property list into base64 text, decode base64 strictly or throw a platform error, and check that
 * XML property-list bytes are UTF-8.
 */
#include "QRVKUtils/Protocols/Serializable.hpp"

#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/XMLDocumentModelExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Foundation/Base64.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/TextOperations.hpp"

namespace QRVKUtils::detail {

void logEncodingFailure(const std::exception& error)
{
    // The entry carries this file, this line and the dataRepresentation name, not the caller's
    // location; its text is the exception's what().
    Log::write(Log::Level::error, __FILE__, "dataRepresentation", __LINE__, { error.what() });
}

std::optional<std::string> base64(const std::optional<platform::Data>& data)
{
    // A failed encoding yields no text, rather than the base64 of empty data.
    if (!data)
        return std::nullopt;
    return platform::Base64::encode(*data);
}

platform::Data decodeBase64OrThrow(const std::string& text)
{
    // A successful decode is returned as is; every decode failure reaches the throw below.
    if (auto data = platform::Base64::decode(text))
        return *data;
    // This one error names the empty domain when the main bundle has no identifier.
    throw makeError("Failed to parse string", 1, platform::Bundle::main()->bundleIdentifier().value_or(""));
}

bool isUTF8(const platform::Data& data)
{
    return platform::isValidUTF8(data);
}

} // namespace QRVKUtils::detail
