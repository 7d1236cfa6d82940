/*
 * Fills buffers from getrandom, passes only what it left unfilled to OpenSSL's RAND_bytes, and
 * aborts the process when both fail. RandomStringGenerator draws bytes from that source and maps
 * them onto its alphabet by rejection sampling, so each character is equally likely.
 */
#include "Platform/Foundation/SecureRandom.hpp"

#include <openssl/rand.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <sys/random.h>

namespace platform {

void secureRandomBytes(std::uint8_t* buffer, std::size_t count)
{
    std::size_t filled = 0;
    while (filled < count) {
        // getrandom may return fewer bytes than asked for or be interrupted. A short read
        // continues from where it stopped and EINTR retries, while any other failure, or a zero
        // return, ends the loop.
        ssize_t got = ::getrandom(buffer + filled, count - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    if (filled == count)
        return;
    // Only the tail that getrandom left unfilled is taken from OpenSSL.
    if (RAND_bytes(buffer + filled, static_cast<int>(count - filled)) != 1)
        std::abort(); // no secure source at all: handing out guessable identifiers is worse
}

RandomStringGenerator::RandomStringGenerator(std::string alphabet)
    : m_alphabet(std::move(alphabet))
{
    if (m_alphabet.size() < 2 || m_alphabet.size() > 256)
        throw std::invalid_argument("RandomStringGenerator needs 2 to 256 characters");
    // Example: 64 characters give 6 bits each, and 62 give about 5.95.
    m_bitsPerCharacter = std::log2(static_cast<double>(m_alphabet.size()));
}

std::string RandomStringGenerator::string(double bits) const
{
    if (!(bits > 0))
        return {};
    // Example: 128 bits over 62 characters is ceil(128 / 5.954), which is 22 characters. Zero,
    // negative and NaN bits give empty text.
    return string(static_cast<std::size_t>(std::ceil(bits / m_bitsPerCharacter)));
}

std::string RandomStringGenerator::string(std::size_t length) const
{
    // The largest multiple of the alphabet's size within a byte: bytes above it are drawn again.
    const unsigned size = static_cast<unsigned>(m_alphabet.size());
    // Example: 62 characters give limit 248 (256 − 8), so bytes 248 to 255 are dropped and each
    // character comes from exactly four byte values. 256 characters give limit 256, and nothing is
    // dropped.
    const unsigned limit = 256 - 256 % size;
    std::string result;
    result.reserve(length);
    // The 16 spare bytes per batch make a further draw less likely when some bytes are rejected. A
    // length of 0 returns empty text without drawing.
    std::vector<std::uint8_t> bytes(length + 16);
    while (result.size() < length) {
        secureRandomBytes(bytes.data(), bytes.size());
        for (auto byte : bytes) {
            if (result.size() == length)
                break;
            if (byte < limit)
                result += m_alphabet[byte % size];
        }
    }
    return result;
}

} // namespace platform
