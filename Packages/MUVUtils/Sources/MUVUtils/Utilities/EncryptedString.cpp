/*
 * Enciphers a string when it is built and deciphers it on request, and codes only the enciphered
 * bytes. Both directions look the password up in the standard defaults at the moment of the call.
 * Changing the setting between enciphering and deciphering therefore makes decryptedValue fail and
 * return nothing.
 */
#include "MUVUtils/Utilities/EncryptedString.hpp"

#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PasswordEncryption.hpp"
#include "Platform/Foundation/TextOperations.hpp"
#include "Platform/Foundation/UserDefaults.hpp"

namespace MUVUtils {

namespace Log = QRVKUtils::Log;

namespace {

    // The default when the setting is absent: the same in every copy of the program, so strings
    // enciphered under it open wherever the program runs.
    constexpr const char* defaultPassword = "muv4817";

} // namespace

std::string EncryptedString::password()
{
    if (auto defaults = platform::UserDefaults::standard()) {
        // An empty configured string counts as absent, so the built-in default is used rather than
        // an empty password.
        if (auto configured = defaults->string(passwordDefaultsKey); configured && !configured->empty())
            return *configured;
    }
    return defaultPassword;
}

EncryptedString::EncryptedString(const std::string& value)
{
    try {
        // When the platform throws, m_encryptedValue stays empty, and a later decryptedValue
        // reports a nil value instead of deciphering.
        m_encryptedValue
            = platform::PasswordEncryption::encrypt(platform::Data(value.begin(), value.end()), password());
    } catch (const platform::Error& error) {
        Log::error(error.description());
    }
}

std::optional<std::string> EncryptedString::decryptedValue() const
{
    if (!m_encryptedValue) {
        Log::error("encryptedValue is nil");
        return std::nullopt;
    }
    try {
        auto bytes = platform::PasswordEncryption::decrypt(*m_encryptedValue, password());
        std::string text(bytes.begin(), bytes.end());
        // Bytes that decipher but are not valid UTF-8 give nothing without a log entry, unlike the
        // other failures here.
        if (!platform::isValidUTF8(text))
            return std::nullopt;
        return text;
    } catch (const platform::Error& error) {
        Log::error(error.description());
        return std::nullopt;
    }
}

void EncryptedString::encode(platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encodeIfPresent("encryptedValue", m_encryptedValue);
}

EncryptedString EncryptedString::decode(const platform::Decoder& decoder)
{
    // Default construction skips enciphering, so a record without the key decodes to an instance
    // that holds no value.
    EncryptedString result;
    result.m_encryptedValue = decoder.container().decodeIfPresent<platform::Data>("encryptedValue");
    return result;
}

} // namespace MUVUtils
