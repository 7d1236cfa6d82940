#pragma once

#include "Platform/Foundation/Error.hpp"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// One step of a coding path: a dictionary key, or an array position ("Index 3").
struct CodingKey {
    std::string stringValue;
    std::optional<int> intValue;

    static CodingKey key(std::string name) { return { std::move(name), std::nullopt }; }
    static CodingKey index(int position) { return { "Index " + std::to_string(position), position }; }
    bool operator==(const CodingKey&) const = default;
};

using CodingPath = std::vector<CodingKey>;

// The path as dotted text for messages ("options.items.Index 2").
std::string describeCodingPath(const CodingPath& path);

// A decoding failure with the platform's four kinds. It is a platform::Error
// (NSCocoaErrorDomain, 4864 for type mismatch and corrupted data, 4865 for missing keys and
// values), so code that catches platform::Error sees it too.
class DecodingError : public Error {
public:
    enum class Kind { typeMismatch, keyNotFound, valueNotFound, dataCorrupted };

    DecodingError(Kind kind, CodingPath codingPath, std::string debugDescription);

    static DecodingError typeMismatch(CodingPath path, std::string description)
    {
        return { Kind::typeMismatch, std::move(path), std::move(description) };
    }
    static DecodingError keyNotFound(CodingPath path, std::string description)
    {
        return { Kind::keyNotFound, std::move(path), std::move(description) };
    }
    static DecodingError valueNotFound(CodingPath path, std::string description)
    {
        return { Kind::valueNotFound, std::move(path), std::move(description) };
    }
    static DecodingError dataCorrupted(CodingPath path, std::string description)
    {
        return { Kind::dataCorrupted, std::move(path), std::move(description) };
    }

    Kind kind() const { return m_kind; }
    const CodingPath& codingPath() const { return m_codingPath; }
    const std::string& debugDescription() const { return m_debugDescription; }

private:
    Kind m_kind;
    CodingPath m_codingPath;
    std::string m_debugDescription;
};

// An encoding failure: a value the chosen format cannot hold (NSCocoaErrorDomain, 4866).
class EncodingError : public Error {
public:
    EncodingError(CodingPath codingPath, std::string debugDescription);

    const CodingPath& codingPath() const { return m_codingPath; }
    const std::string& debugDescription() const { return m_debugDescription; }

private:
    CodingPath m_codingPath;
    std::string m_debugDescription;
};

} // namespace platform
