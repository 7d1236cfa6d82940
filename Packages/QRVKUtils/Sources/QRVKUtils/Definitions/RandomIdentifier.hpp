#pragma once

#include <string>

namespace QRVKUtils {

// Short random identifiers for objects made at run time: 10 characters from a 32-character
// alphabet without vowels and look-alike digits, drawn from the system's secure random source.
struct RandomIdentifier {
    static constexpr const char* alphabet = "2346789bdfghjmnpqrtBDFGHJLMNPQRT";
    // Enough bits for 10,000 identifiers at a one-in-a-million risk of a repeat.
    static constexpr float bits = 45.5068f;

    // A fresh identifier on every call; any thread.
    static std::string uniqueId();
};

} // namespace QRVKUtils
