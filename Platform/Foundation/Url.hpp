#pragma once

#include <array>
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

    // The one percent-encoder: each byte of `text` for which `keeps(text, i)` is false becomes %XX (its
    // own value, upper-case hex), the rest stay. `take` gets the output a run at a time, so a caller may
    // measure it before it holds it; at most three bytes a byte, in time linear in the text.
    template <typename Keeps, typename Take> static void percentEncodeRuns(std::string_view text, Keeps keeps, Take take);
    // Bytes outside the unreserved set and `alsoAllowed` (ASCII) become %XX.
    static std::string percentEncode(std::string_view text, std::string_view alsoAllowed);
    // A URI reference as another program wrote it, made one a reader takes: the unreserved and reserved
    // characters stay, and so do a '%' that starts a %XX escape (the program encoded it already) and the
    // first '#' (a fragment has one); every other byte (a blank, a control, a byte over 0x7F, a stray '%',
    // a later '#') becomes %XX, so the reference names the same bytes. Runs as `percentEncodeRuns`.
    template <typename Take> static void percentEncodeReferenceRuns(std::string_view text, Take take);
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

namespace detail {
    constexpr bool isUnreservedURLByte(unsigned char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~';
    }

    // The bytes a URI reference holds as they are: the unreserved and reserved characters, but '%' and
    // '#', which stay only where they start an escape or a fragment.
    inline constexpr auto referenceURLBytes = [] {
        std::array<bool, 256> table {};
        for (int c = 0; c < 256; ++c)
            table[std::size_t(c)] = isUnreservedURLByte(static_cast<unsigned char>(c));
        for (char c : std::string_view(":/?[]@!$&'()*+,;="))
            table[static_cast<unsigned char>(c)] = true;
        return table;
    }();

    constexpr bool isHexDigit(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
} // namespace detail

template <typename Keeps, typename Take> void Url::percentEncodeRuns(std::string_view text, Keeps keeps, Take take)
{
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (keeps(text, i))
            continue;
        if (i > run)
            take(text.substr(run, i - run));
        const auto c = static_cast<unsigned char>(text[i]);
        const char escape[] = { '%', hex[c >> 4], hex[c & 15] };
        take(std::string_view(escape, 3));
        run = i + 1;
    }
    if (run < text.size())
        take(text.substr(run));
}

template <typename Take> void Url::percentEncodeReferenceRuns(std::string_view text, Take take)
{
    bool fragment = false;
    percentEncodeRuns(
        text,
        [&fragment](std::string_view text, std::size_t i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (detail::referenceURLBytes[c])
                return true;
            if (c == '%')
                return i + 2 < text.size() && detail::isHexDigit(text[i + 1]) && detail::isHexDigit(text[i + 2]);
            if (c == '#' && !fragment)
                return fragment = true;
            return false;
        },
        take);
}

inline std::ostream& operator<<(std::ostream& stream, const Url& url)
{
    return stream << url.absoluteString();
}

} // namespace platform
