/*
 * Implements the version-3 password format. The message layout is: byte 0 version, byte 1 option,
 * bytes 2–9 encryption salt, 10–17 HMAC salt, 18–33 IV, then the ciphertext, then a 32-byte tag.
 * encrypt fills the header, derives two keys, enciphers, and appends an HMAC over everything
 * before the tag. decrypt checks the header and length, verifies the tag using only the HMAC key,
 * and derives the encryption key and deciphers only after the tag matches.
 */
#include "Platform/Foundation/PasswordEncryption.hpp"

#include "Platform/Foundation/Error.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <memory>

namespace platform {

namespace {

    constexpr std::size_t saltSize = 8;
    constexpr std::size_t ivSize = 16;
    constexpr std::size_t keySize = 32;
    constexpr std::size_t hmacSize = 32;
    // 2 + 8 + 8 + 16 = 34 bytes, which is also where the ciphertext starts.
    constexpr std::size_t headerSize = 2 + saltSize + saltSize + ivSize;
    constexpr int rounds = 10000;
    constexpr std::uint8_t passwordOption = 1;

    using Key = std::array<std::uint8_t, keySize>;

    // Every failure leaves by throwing, so callers never see a partial result.
    [[noreturn]] void fail(PasswordEncryption::ErrorCode code, const std::string& description)
    {
        throw Error::withDescription(PasswordEncryption::errorDomain, static_cast<std::int64_t>(code), description);
    }

    // Keys are wiped when they go out of scope.
    struct WipedKey {
        Key bytes {};
        ~WipedKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    };

    void deriveKey(const std::string& password, const std::uint8_t* salt, WipedKey& key)
    {
        // Returns 1 on success; any other value is treated as failure.
        if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, saltSize, rounds, EVP_sha1(),
                keySize, key.bytes.data())
            != 1)
            fail(PasswordEncryption::ErrorCode::cipherFailure, "The key cannot be derived");
    }

    std::array<std::uint8_t, hmacSize> hmac(const WipedKey& key, const std::uint8_t* bytes, std::size_t count)
    {
        std::array<std::uint8_t, hmacSize> result {};
        unsigned length = 0;
        // A tag that is not exactly 32 bytes would not fit the format's fixed trailer, so it is
        // refused too.
        if (!HMAC(EVP_sha256(), key.bytes.data(), keySize, bytes, count, result.data(), &length) || length != hmacSize)
            fail(PasswordEncryption::ErrorCode::cipherFailure, "The HMAC cannot be computed");
        return result;
    }

    Data crypt(
        bool encrypting, const WipedKey& key, const std::uint8_t* iv, const std::uint8_t* input, std::size_t count)
    {
        // The context is freed on every path, including when fail throws.
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
            EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
        if (!context
            || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.bytes.data(), iv, encrypting ? 1 : 0)
                != 1)
            fail(PasswordEncryption::ErrorCode::cipherFailure, "The cipher cannot be set up");
        // PKCS#7 padding adds up to one 16-byte block. For example, 32 bytes of plain text give 48
        // bytes of ciphertext. Deciphering never grows the data, so this size is always enough.
        Data output(count + 16);
        int written = 0;
        int finalWritten = 0;
        // When deciphering, a ciphertext that is not a whole number of blocks, or bad padding,
        // makes the final step fail.
        if (EVP_CipherUpdate(context.get(), output.data(), &written, input, static_cast<int>(count)) != 1
            || EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1)
            fail(PasswordEncryption::ErrorCode::cipherFailure, "The data cannot be deciphered");
        // Shrinks the buffer to the bytes actually produced.
        output.resize(static_cast<std::size_t>(written + finalWritten));
        return output;
    }

} // namespace

Data PasswordEncryption::encrypt(const Data& plaintext, const std::string& password)
{
    Data message(headerSize);
    message[0] = formatVersion;
    message[1] = passwordOption;
    // One call fills both salts and the IV: 32 random bytes, after the two fixed bytes.
    if (RAND_bytes(message.data() + 2, static_cast<int>(headerSize - 2)) != 1)
        fail(ErrorCode::cipherFailure, "No random bytes are available");
    const std::uint8_t* encryptionSalt = message.data() + 2;
    const std::uint8_t* hmacSalt = encryptionSalt + saltSize;
    const std::uint8_t* iv = hmacSalt + saltSize;

    WipedKey encryptionKey;
    WipedKey hmacKey;
    deriveKey(password, encryptionSalt, encryptionKey);
    deriveKey(password, hmacSalt, hmacKey);

    auto ciphertext = crypt(true, encryptionKey, iv, plaintext.data(), plaintext.size());
    message.insert(message.end(), ciphertext.begin(), ciphertext.end());
    // The tag covers the header as well as the ciphertext, so a changed salt or IV is detected
    // too.
    auto tag = hmac(hmacKey, message.data(), message.size());
    message.insert(message.end(), tag.begin(), tag.end());
    return message;
}

Data PasswordEncryption::decrypt(const Data& message, const std::string& password)
{
    // The version is checked first, so an empty message reports unknownHeader rather than
    // messageTooShort.
    if (message.empty() || message[0] != formatVersion)
        fail(ErrorCode::unknownHeader, "The data is not of format version 3");
    // The minimum is 34 + 16 + 32 = 82 bytes: a header, at least one cipher block, and the tag.
    if (message.size() < headerSize + 16 + hmacSize)
        fail(ErrorCode::messageTooShort, "The data is too short");
    if (message[1] != passwordOption)
        fail(ErrorCode::unknownHeader, "The data is not password-based");
    const std::uint8_t* encryptionSalt = message.data() + 2;
    const std::uint8_t* hmacSalt = encryptionSalt + saltSize;
    const std::uint8_t* iv = hmacSalt + saltSize;
    std::size_t signedSize = message.size() - hmacSize;

    WipedKey hmacKey;
    deriveKey(password, hmacSalt, hmacKey);
    auto expected = hmac(hmacKey, message.data(), signedSize);
    // Encrypt-then-MAC: nothing is deciphered until the tag matches.
    if (CRYPTO_memcmp(expected.data(), message.data() + signedSize, hmacSize) != 0)
        fail(ErrorCode::hmacMismatch, "The HMAC does not match: the data is damaged or the password differs");

    WipedKey encryptionKey;
    deriveKey(password, encryptionSalt, encryptionKey);
    // The ciphertext is whatever lies between the 34-byte header and the trailing tag.
    return crypt(false, encryptionKey, iv, message.data() + headerSize, signedSize - headerSize);
}

} // namespace platform
