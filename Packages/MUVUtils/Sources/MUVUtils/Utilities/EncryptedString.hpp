#pragma once

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"
#include "Platform/Foundation/Value.hpp"

#include <optional>
#include <string>

namespace MUVUtils {

// A string kept only in enciphered form, so that a coded record holding it never carries the plain
// text. Enciphered with password-based encryption (format version 3) under the program's password,
// which is a setting (`passwordDefaultsKey` in the standard defaults) whose default is a fixed
// value built into the program: it keeps the plain text out of a stored record, not from anyone who
// has the program; a password of one's own in the setting does that. Coded as a keyed record with
// the one key "encryptedValue", left out when there is no value.
struct EncryptedString {
    static constexpr const char* passwordDefaultsKey = "EncryptedStringPassword";

    EncryptedString() = default;
    // Enciphers the UTF-8 bytes with fresh salts and IV; a failure is logged and leaves no value.
    explicit EncryptedString(const std::string& value);

    const std::optional<platform::Data>& encryptedValue() const { return m_encryptedValue; }
    // The plain text, or nothing (logged) when there is no value, the data is damaged or of another
    // format, or the bytes are not UTF-8.
    std::optional<std::string> decryptedValue() const;

    bool operator==(const EncryptedString& other) const = default;

    void encode(platform::Encoder& encoder) const;
    static EncryptedString decode(const platform::Decoder& decoder);

private:
    static std::string password();

    std::optional<platform::Data> m_encryptedValue;
};

} // namespace MUVUtils
