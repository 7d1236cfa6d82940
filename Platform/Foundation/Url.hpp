#pragma once

#include <compare>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One name/value pair of a query; a missing value is written as the bare name.
struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const URLQueryItem&) const = default;
};

// A URL value: a file URL made from a path, or any URL (absolute or relative reference) made
// from text. Components are kept percent-encoded; `path()` and the path helpers give decoded
// text. File URLs of folders end in "/" (their path does not).
class Url {
public:
    Url() = default;

    // The file URL of `path`. A relative path is taken against the current folder; "." and ".."
    // components are kept. The URL gets a trailing "/" when the path ends in "/" or names an
    // existing folder.
    static Url fileURLWithPath(std::string_view path);
    static Url fileURLWithPath(std::string_view path, bool isDirectory);
    // A relative path is taken against `base` (a file URL), replacing its last component unless
    // `base` is a folder URL; an absolute path stands by itself.
    static Url fileURLWithPath(std::string_view path, const Url& base);
    // Parses text as a URL or relative reference (RFC 3986). Gives nothing for empty text,
    // characters that are not allowed unencoded (blanks, non-ASCII, quotes, angle brackets),
    // malformed percent escapes or a bad port.
    static std::optional<Url> fromString(std::string_view text);

    bool isEmpty() const { return m_text.empty(); }
    bool isFileURL() const;
    std::optional<std::string> scheme() const;
    std::optional<std::string> host() const;
    std::optional<int> port() const;
    // The decoded path, without a trailing "/" (except for "/" itself).
    std::string path() const;
    // The path as written, percent-encoded, trailing "/" kept.
    const std::string& percentEncodedPath() const { return m_path; }
    std::optional<std::string> query() const { return m_query; }
    std::optional<std::string> fragment() const { return m_fragment; }
    const std::string& absoluteString() const { return m_text; }
    bool hasDirectoryPath() const { return !m_path.empty() && m_path.back() == '/'; }

    std::string lastPathComponent() const;
    // The text after the last "." of the last component; empty when there is none or the
    // component starts with its only ".".
    std::string pathExtension() const;
    // "/" first for an absolute path, then each component.
    std::vector<std::string> pathComponents() const;

    Url appendingPathComponent(std::string_view component) const;
    Url appendingPathComponent(std::string_view component, bool isDirectory) const;
    Url deletingLastPathComponent() const;
    Url appendingPathExtension(std::string_view extension) const;
    Url deletingPathExtension() const;

    // The decoded query items, in order; empty without a query.
    std::vector<URLQueryItem> queryItems() const;
    // A copy with `items` added to the query, names and values percent-encoded ("&", "=", "+"
    // and "#" included).
    Url appending(const std::vector<URLQueryItem>& items) const;

    std::filesystem::path fileSystemPath() const { return path(); }

    std::string description() const { return m_text; }
    bool operator==(const Url& other) const { return m_text == other.m_text; }
    std::strong_ordering operator<=>(const Url& other) const { return m_text <=> other.m_text; }

    // Percent-encoding helpers: bytes outside the unreserved set and `alsoAllowed` become %XX.
    static std::string percentEncode(std::string_view text, std::string_view alsoAllowed);
    // Decodes %XX escapes; gives nothing for a malformed escape.
    static std::optional<std::string> percentDecode(std::string_view text);

private:
    static Url fromParts(std::optional<std::string> scheme, std::optional<std::string> authority, std::string path,
        std::optional<std::string> query, std::optional<std::string> fragment);
    void rebuild();

    std::optional<std::string> m_scheme;
    std::optional<std::string> m_authority;
    std::string m_path;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
    std::string m_text;
};

inline std::ostream& operator<<(std::ostream& stream, const Url& url)
{
    return stream << url.absoluteString();
}

} // namespace platform
