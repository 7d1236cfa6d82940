/*
 * Parses URL text into scheme, authority, path, query and fragment, keeps them percent-encoded,
 * and rebuilds the full text after every change, so equality and ordering compare one string. File
 * URLs are made from filesystem paths: the path is made absolute against the working folder, runs
 * of slashes are collapsed, folders get a trailing slash, and then the path is encoded. The path
 * helpers work on the decoded path. For file URLs they rebuild through fileURLWithPath; other URLs
 * are edited in their encoded path and rebuilt.
 */
#include "Platform/Foundation/Url.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>

namespace platform {

namespace {

    // The path set lacks '?', '#' and '%', so a path cannot start a query or fragment, and a
    // literal '%' becomes %25. The query set lacks '&', '=', '+' and '#', so a name or value
    // cannot split the query.
    constexpr std::string_view pathAllowed = "!$&'()*+,;=:@/";
    constexpr std::string_view queryValueAllowed = "!$'()*,;:@/?";

    bool isAllowedInURLText(unsigned char c)
    {
        // Controls, the blank, DEL and every byte over 0x7E are refused; the switch then refuses
        // the ASCII characters that must always be escaped.
        if (c <= 0x20 || c >= 0x7f)
            return false;
        switch (c) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
            return false;
        default:
            return true;
        }
    }

    bool hasValidEscapes(std::string_view text)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '%')
                continue;
            // A '%' needs two characters after it: in "ab%4" i is 2 and i+2 is 4, the size, so the
            // text is refused.
            if (i + 2 >= text.size())
                return false;
            if (!std::isxdigit(static_cast<unsigned char>(text[i + 1]))
                || !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
                return false;
            i += 2;
        }
        return true;
    }

    std::string currentDirectory()
    {
        char buffer[PATH_MAX];
        // If getcwd fails, relative paths are taken against the root folder.
        if (::getcwd(buffer, sizeof buffer))
            return buffer;
        return "/";
    }

    bool isExistingDirectory(const std::string& path)
    {
        struct stat info { };
        return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    // Splits a decoded path into its components, dropping empty ones.
    std::vector<std::string> splitComponents(std::string_view path)
    {
        std::vector<std::string> out;
        std::size_t start = 0;
        // The "<=" lets the empty piece after a trailing slash be seen and dropped: "/a//b/" gives
        // "a" and "b".
        while (start <= path.size()) {
            auto end = path.find('/', start);
            if (end == std::string_view::npos)
                end = path.size();
            if (end > start)
                out.emplace_back(path.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }

} // namespace

std::string Url::percentEncode(std::string_view text, std::string_view alsoAllowed)
{
    std::string out;
    out.reserve(text.size());
    percentEncodeRuns(
        text,
        [alsoAllowed](std::string_view text, std::size_t i) {
            const auto c = static_cast<unsigned char>(text[i]);
            // The c < 0x80 test keeps a byte over 0x7F from ever matching alsoAllowed. With
            // pathAllowed, "a b/c" becomes "a%20b/c".
            return detail::isUnreservedURLByte(c) || (c < 0x80 && alsoAllowed.find(text[i]) != std::string_view::npos);
        },
        [&out](std::string_view run) { out += run; });
    return out;
}

std::optional<std::string> Url::percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // This is the same bound as in hasValidEscapes: a '%' needs two characters after it.
        if (i + 2 >= text.size())
            return std::nullopt;
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        int high = digit(text[i + 1]);
        int low = digit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Any byte may result, "/" and zero included: "%C3%A9" gives the two bytes 0xC3 0xA9.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

Url Url::fromParts(std::optional<std::string> scheme, std::optional<std::string> authority, std::string path,
    std::optional<std::string> query, std::optional<std::string> fragment)
{
    Url url;
    url.m_scheme = std::move(scheme);
    url.m_authority = std::move(authority);
    url.m_path = std::move(path);
    url.m_query = std::move(query);
    url.m_fragment = std::move(fragment);
    // m_text is all that is compared and printed, so every change to a part must end with rebuild.
    url.rebuild();
    return url;
}

void Url::rebuild()
{
    m_text.clear();
    if (m_scheme)
        m_text += *m_scheme + ":";
    if (m_authority)
        m_text += "//" + *m_authority;
    m_text += m_path;
    if (m_query)
        m_text += "?" + *m_query;
    if (m_fragment)
        m_text += "#" + *m_fragment;
}

Url Url::fileURLWithPath(std::string_view path)
{
    std::string text(path);
    // An empty path means ".", the current folder.
    if (text.empty())
        text = ".";
    if (text.front() != '/')
        text = currentDirectory() + "/" + text;
    // A missing path that does not end in "/" becomes a file URL without a trailing slash.
    bool directory = text.back() == '/' || isExistingDirectory(text);
    return fileURLWithPath(text, directory);
}

Url Url::fileURLWithPath(std::string_view path, bool isDirectory)
{
    std::string text(path);
    if (text.empty())
        text = ".";
    if (text.front() != '/')
        text = currentDirectory() + "/" + text;
    // Runs of "/" collapse, as the platform's file URLs do.
    std::string collapsed;
    // "//a///b/" collapses to "/a/b/", loses its trailing slash, and regains it only when
    // isDirectory is set. "." and ".." are kept.
    for (char c : text) {
        if (c == '/' && !collapsed.empty() && collapsed.back() == '/')
            continue;
        collapsed += c;
    }
    if (collapsed.size() > 1 && collapsed.back() == '/')
        collapsed.pop_back();
    if (isDirectory && collapsed != "/")
        collapsed += '/';
    return fromParts("file", "", percentEncode(collapsed, pathAllowed), std::nullopt, std::nullopt);
}

Url Url::fileURLWithPath(std::string_view path, const Url& base)
{
    // An absolute path ignores the base.
    if (!path.empty() && path.front() == '/')
        return fileURLWithPath(path);
    std::string folder = base.path();
    // base.path() has no trailing slash, so a file base drops its last component: base "/a/b.txt"
    // with "c" gives "/a/c". A folder base "/a/" also gives "/a/c".
    if (!base.hasDirectoryPath()) {
        auto slash = folder.rfind('/');
        folder = slash == std::string::npos ? "" : folder.substr(0, slash);
    }
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    // Goes through the one-argument form, so the joined path is checked on disk for being a
    // folder.
    return fileURLWithPath(folder + std::string(path));
}

std::optional<Url> Url::fromString(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    for (unsigned char c : text) {
        if (!isAllowedInURLText(c) && c != '#')
            return std::nullopt;
    }
    if (!hasValidEscapes(text))
        return std::nullopt;

    std::optional<std::string> scheme;
    std::string_view rest = text;
    auto colon = rest.find(':');
    auto firstDelimiter = rest.find_first_of("/?#");
    // A scheme needs its colon before any '/', '?' or '#', and a letter first. So "a/b:c" stays a
    // path, while "c:x" splits into scheme "c" and path "x". A colon after an invalid scheme, as
    // in "a_b:c", stays in the path.
    if (colon != std::string_view::npos && colon > 0
        && (firstDelimiter == std::string_view::npos || colon < firstDelimiter)
        && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        bool valid = true;
        for (char c : rest.substr(0, colon)) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
                valid = false;
        }
        if (valid) {
            scheme = std::string(rest.substr(0, colon));
            rest.remove_prefix(colon + 1);
        }
    }
    std::optional<std::string> fragment;
    // The fragment is cut first, at the first '#', so a later '?' belongs to it; a second '#'
    // refuses the text.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        fragment = std::string(rest.substr(hash + 1));
        if (fragment->find('#') != std::string::npos)
            return std::nullopt;
        rest = rest.substr(0, hash);
    }
    std::optional<std::string> query;
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    std::optional<std::string> authority;
    // The authority runs to the first '/', which the path keeps; without one, the path is empty.
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        auto slash = rest.find('/');
        authority = std::string(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        // A port must be digits.
        auto hostPart = authority->substr(authority->rfind('@') == std::string::npos ? 0 : authority->rfind('@') + 1);
        if (auto portColon = hostPart.rfind(':');
            portColon != std::string::npos && hostPart.find(']') == std::string::npos) {
            auto port = hostPart.substr(portColon + 1);
            for (char c : port) {
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    return std::nullopt;
            }
            if (port.size() > 5)
                return std::nullopt;
        }
    }
    return fromParts(std::move(scheme), std::move(authority), std::string(rest), std::move(query), std::move(fragment));
}

bool Url::isFileURL() const
{
    // Scheme case does not matter, so "FILE:" counts too.
    if (!m_scheme)
        return false;
    std::string lower;
    for (char c : *m_scheme)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "file";
}

std::optional<std::string> Url::scheme() const
{
    return m_scheme;
}

std::optional<std::string> Url::host() const
{
    if (!m_authority)
        return std::nullopt;
    std::string host = *m_authority;
    // "u@h:80" gives "h"; an undecodable host is returned as written.
    if (auto at = host.rfind('@'); at != std::string::npos)
        host = host.substr(at + 1);
    if (host.find(']') == std::string::npos) {
        if (auto colon = host.rfind(':'); colon != std::string::npos)
            host = host.substr(0, colon);
    }
    // An empty authority, as in file URLs, has no host.
    if (host.empty())
        return std::nullopt;
    return percentDecode(host).value_or(host);
}

std::optional<int> Url::port() const
{
    if (!m_authority)
        return std::nullopt;
    auto hostPart = m_authority->substr(m_authority->rfind('@') == std::string::npos ? 0 : m_authority->rfind('@') + 1);
    // Searching from ']' keeps the colons of a bracketed address out: "[::1]:8080" gives 8080.
    if (hostPart.find(']') != std::string::npos)
        hostPart = hostPart.substr(hostPart.find(']'));
    auto colon = hostPart.rfind(':');
    if (colon == std::string::npos || colon + 1 == hostPart.size())
        return std::nullopt;
    return std::stoi(hostPart.substr(colon + 1));
}

std::string Url::path() const
{
    // The decoded path, or the encoded one on a bad escape, loses a trailing slash unless it is
    // the root.
    auto decoded = percentDecode(m_path).value_or(m_path);
    if (decoded.size() > 1 && decoded.back() == '/')
        decoded.pop_back();
    return decoded;
}

std::string Url::lastPathComponent() const
{
    auto components = pathComponents();
    return components.empty() ? std::string() : components.back();
}

std::string Url::pathExtension() const
{
    auto last = lastPathComponent();
    auto dot = last.rfind('.');
    // "a.tar.gz" gives "gz"; ".profile" and "a." give nothing.
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size())
        return {};
    return last.substr(dot + 1);
}

std::vector<std::string> Url::pathComponents() const
{
    auto decoded = path();
    std::vector<std::string> out;
    // "/a/b" gives "/", "a", "b"; a relative path has no leading "/".
    if (!decoded.empty() && decoded.front() == '/')
        out.push_back("/");
    for (auto& component : splitComponents(decoded))
        out.push_back(std::move(component));
    return out;
}

Url Url::appendingPathComponent(std::string_view component) const
{
    if (isFileURL()) {
        auto base = path();
        std::string joined = base == "/" ? "/" + std::string(component) : base + "/" + std::string(component);
        // The one-argument fileURLWithPath checks the disk, so an existing folder gets its
        // trailing slash.
        return fileURLWithPath(joined);
    }
    // For other URLs, a component ending in '/' makes a folder URL.
    return appendingPathComponent(component, !component.empty() && component.back() == '/');
}

Url Url::appendingPathComponent(std::string_view component, bool isDirectory) const
{
    if (isFileURL()) {
        auto base = path();
        return fileURLWithPath(
            base == "/" ? "/" + std::string(component) : base + "/" + std::string(component), isDirectory);
    }
    Url copy = *this;
    // '/' stays unencoded, so "a/b" adds two levels; '?', '#' and '%' are encoded.
    std::string encoded = percentEncode(component, pathAllowed);
    if (copy.m_path.empty() || copy.m_path.back() != '/')
        copy.m_path += '/';
    copy.m_path += encoded;
    if (isDirectory && copy.m_path.back() != '/')
        copy.m_path += '/';
    copy.rebuild();
    return copy;
}

Url Url::deletingLastPathComponent() const
{
    auto decoded = path();
    if (decoded.empty() || decoded == "/")
        return *this;
    auto slash = decoded.rfind('/');
    // "/a/b" gives "/a/", and "a" gives nothing, which for a file URL becomes "/".
    std::string parent = slash == std::string::npos ? "" : decoded.substr(0, slash + 1);
    if (isFileURL())
        return fileURLWithPath(parent.empty() ? "/" : parent, true);
    Url copy = *this;
    // The query and fragment belong to the removed component, so they go too.
    copy.m_path = percentEncode(parent, pathAllowed);
    copy.m_query.reset();
    copy.m_fragment.reset();
    copy.rebuild();
    return copy;
}

Url Url::appendingPathExtension(std::string_view extension) const
{
    auto last = lastPathComponent();
    // The root, an empty path and an empty extension leave the URL as it is.
    if (last.empty() || last == "/" || extension.empty())
        return *this;
    return deletingLastPathComponent().appendingPathComponent(last + "." + std::string(extension), hasDirectoryPath());
}

Url Url::deletingPathExtension() const
{
    auto extension = pathExtension();
    if (extension.empty())
        return *this;
    auto last = lastPathComponent();
    // Removes the extension and its dot: "b.tar.gz" gives "b.tar".
    return deletingLastPathComponent().appendingPathComponent(
        last.substr(0, last.size() - extension.size() - 1), hasDirectoryPath());
}

std::vector<URLQueryItem> Url::queryItems() const
{
    std::vector<URLQueryItem> items;
    if (!m_query || m_query->empty())
        return items;
    std::string_view query = *m_query;
    std::size_t start = 0;
    // "a=1&b&c=" gives a "1", b without a value, and c with "". A trailing '&' adds an item with
    // an empty name, and '+' stays a plus, not a blank.
    while (start <= query.size()) {
        auto end = query.find('&', start);
        if (end == std::string_view::npos)
            end = query.size();
        auto piece = query.substr(start, end - start);
        auto equals = piece.find('=');
        URLQueryItem item;
        auto name = piece.substr(0, equals);
        item.name = percentDecode(name).value_or(std::string(name));
        if (equals != std::string_view::npos) {
            auto value = piece.substr(equals + 1);
            item.value = percentDecode(value).value_or(std::string(value));
        }
        items.push_back(std::move(item));
        start = end + 1;
    }
    return items;
}

Url Url::appending(const std::vector<URLQueryItem>& items) const
{
    if (items.empty())
        return *this;
    Url copy = *this;
    std::string query = copy.m_query.value_or("");
    for (const auto& item : items) {
        // New items follow any existing query: an empty query with q "a b" and a valueless flag
        // gives "q=a%20b&flag".
        if (!query.empty())
            query += '&';
        query += percentEncode(item.name, queryValueAllowed);
        if (item.value)
            query += "=" + percentEncode(*item.value, queryValueAllowed);
    }
    copy.m_query = query;
    copy.rebuild();
    return copy;
}

} // namespace platform
