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

    // Serialises `value`. Null values cannot be written, nor in XML text that is not UTF-8 or holds
    // control characters (other than tab, line feed and carriage return): throws platform::Error.
    static Data write(const Value& value, Format format = Format::binary);
    static std::string writeXML(const Value& value);

    // Parses data in either format; `detected`, when given, receives the format found.
    static Value read(const Data& data, Format* detected = nullptr);
    static Value read(std::string_view text, Format* detected = nullptr);
    // The same, from bytes that stay the caller's: nothing is copied before reading.
    static Value read(const std::uint8_t* bytes, std::size_t size, Format* detected = nullptr);

    // File conveniences; reading a missing or unreadable file throws a POSIX-domain error, and so does
    // a file over `maximumSize` (EFBIG), before any of it is read.
    static Value readFile(const std::filesystem::path& path, Format* detected = nullptr);
    // Writes atomically and durably (a temporary beside the file, synced, then renamed over it),
    // through symbolic links to the file they end at, keeping its permissions; a failure leaves the
    // old file and no temporary, and throws the POSIX-domain error met.
    static void writeFile(const std::filesystem::path& path, const Value& value, Format format = Format::binary);
};

} // namespace platform
