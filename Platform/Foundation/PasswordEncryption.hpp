#pragma once

#include "Platform/Foundation/Value.hpp"

#include <cstdint>
#include <string>

namespace platform {

// Password-based encryption, format version 3: a version byte (3), an options byte (1: password),
// an 8-byte encryption salt, an 8-byte HMAC salt, a 16-byte IV, the AES-256-CBC ciphertext
// (PKCS#7 padding) and an HMAC-SHA256 over all that precedes it. Both 32-byte keys come from the
// password by PBKDF2 (HMAC-SHA1, 10,000 rounds) with their salt. Salts and IV are fresh random
// bytes on every call. The HMAC is checked, in constant time, before anything is deciphered.
// Failures throw `platform::Error` in the domain "PasswordEncryption"; no error text holds the
// password or the plain text.
struct PasswordEncryption {
    static constexpr std::uint8_t formatVersion = 3;
    static constexpr const char* errorDomain = "PasswordEncryption";
    enum class ErrorCode : std::int64_t { unknownHeader = 1, messageTooShort = 2, hmacMismatch = 3, cipherFailure = 4 };

    static Data encrypt(const Data& plaintext, const std::string& password);
    static Data decrypt(const Data& message, const std::string& password);
};

} // namespace platform
