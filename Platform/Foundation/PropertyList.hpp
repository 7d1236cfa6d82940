#pragma once

#include "Platform/Foundation/Value.hpp"

#include <filesystem>
#include <optional>

namespace platform {

// Property-list serialisation: binary and XML, the format detected on read. Integers keep the range
// from −2^63 to 2^64 − 1, dates any year from 1 to 9999 with their fraction of a second.
// Reading never crashes on bad input and its cost is bounded (nesting, objects, decoded bytes): it
// throws platform::Error (domain NSCocoaErrorDomain, code 3840, "The data couldn’t be read because it
// isn’t in the correct format.").
class PropertyList {
public:
    enum class Format { xml, binary };

    // Largest input accepted by `read`; property lists from outside are refused above it.
    static constexpr std::size_t maximumSize = 256 * 1024 * 1024;

    // What reading may still cost: objects decoded, counting each reference to a shared object again,
    // and bytes of text and data decoded. `read` gives each list the allowance `forInput` of its size;
    // lists read one after another against one budget (the parts of one message) share its allowance.
    struct ReadBudget {
        std::size_t objects = 0;
        std::size_t bytes = 0;
        bool exceeded = false; // a spend was refused

        static ReadBudget forInput(std::size_t inputSize);
        // Takes `objects` and `bytes` from what is left, or nothing and answers false.
        bool spend(std::size_t objectCount, std::size_t byteCount);
    };

    // Serialises `value`. Null values cannot be written, nor in XML text that is not UTF-8 or holds
    // control characters (other than tab, line feed and carriage return): throws platform::Error.
    static Data write(const Value& value, Format format = Format::binary);
    static std::string writeXML(const Value& value);

    // Parses data in either format; `detected`, when given, receives the format found.
    static Value read(const Data& data, Format* detected = nullptr);
    static Value read(std::string_view text, Format* detected = nullptr);
    // The same, from bytes that stay the caller's: nothing is copied before reading.
    static Value read(const std::uint8_t* bytes, std::size_t size, Format* detected = nullptr);
    // A binary list only (anything else is refused, and no XML reader runs), spending from `budget`.
    static Value readBinary(const std::uint8_t* bytes, std::size_t size, ReadBudget& budget);

    // File conveniences; reading a missing or unreadable file throws a POSIX-domain error, and so does
    // a file over `maximumSize` (EFBIG), before any of it is read.
    static Value readFile(const std::filesystem::path& path, Format* detected = nullptr);
    // Writes atomically and durably (a temporary beside the file, synced, then renamed over it),
    // through symbolic links to the file they end at, keeping its permissions; a failure leaves the
    // old file and no temporary, and throws the POSIX-domain error met.
    static void writeFile(const std::filesystem::path& path, const Value& value, Format format = Format::binary);
};

} // namespace platform
