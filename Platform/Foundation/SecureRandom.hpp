#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Bytes from the operating system's secure random source (getrandom), with OpenSSL's generator
// as the fallback when the system call fails.
void secureRandomBytes(std::uint8_t* buffer, std::size_t count);

// Random texts over a fixed alphabet, drawn from the secure source. An alphabet of 2^n characters
// gives every character n bits; other sizes round down to whole bits and reject the remainder,
// so every character stays equally likely.
class RandomStringGenerator {
public:
    // `alphabet` is a list of single-byte characters, 2 to 256 of them.
    explicit RandomStringGenerator(std::string alphabet);

    const std::string& alphabet() const { return m_alphabet; }
    double bitsPerCharacter() const { return m_bitsPerCharacter; }
    // A text carrying at least `bits` random bits: ceil(bits / bits per character) characters.
    std::string string(double bits) const;
    std::string string(std::size_t length) const;

private:
    std::string m_alphabet;
    double m_bitsPerCharacter = 0;
};

} // namespace platform
