/*
 * Converts bytes to and from standard base64 text with OpenSSL's block routines, which write no
 * line breaks; decoding checks the text's length and alphabet itself first, then trims the padding
 * bytes from OpenSSL's output.
 */
#include "Platform/Foundation/Base64.hpp"

#include <openssl/evp.h>

namespace platform {

namespace {

    bool isAlphabet(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    }

} // namespace

std::string Base64::encode(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock writes at the end: 5 bytes give 8 characters in a 9-byte buffer, and the
    // resize below drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string Base64::encode(const Data& data)
{
    return encode(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::optional<Data> Base64::decode(std::string_view text)
{
    // EVP_DecodeBlock skips surrounding white space and keeps padding bytes in its output, so the
    // strict shape is checked here first and the padding bytes are dropped afterwards.
    if (text.size() % 4 != 0)
        return std::nullopt;
    if (text.empty())
        return Data {};
    std::size_t padding = 0;
    if (text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        if (!isAlphabet(text[i]))
            return std::nullopt;
    }
    // Three bytes for every four characters, padding included: "QQ==" decodes into 3 bytes, and
    // cutting the 2 padding bytes leaves 1.
    Data out(text.size() / 4 * 3);
    int written = EVP_DecodeBlock(
        out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0 || static_cast<std::size_t>(written) < padding)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(written) - padding);
    return out;
}

} // namespace platform
