/*
 * Answers file-system and web-address questions about URLs through the shared default file
 * manager, and converts between URLs, paths and base64 bookmark strings. Each resource-value query
 * asks for a single key through resourceValues, which turns a platform error into nothing, so
 * isDirectory, isPackage and utType read as false or nothing instead of throwing. The bookmark
 * helpers encode bookmark data as base64 text and decode it again. fileURLWithPath prefers the
 * live path and falls back to the bookmark only when nothing is at that path.
 */
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"

#include "QRVKUtils/Extensions/Foundation/FoundationObjectHelpers.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Foundation/Base64.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/FileManager.hpp"

#include <unicode/regex.h>

#include <cerrno>
#include <memory>

namespace QRVKUtils {

namespace {

// Every function reads the process-wide default manager; nothing is cached here, so each answer
// reflects the file system at the moment of the call.
platform::FileManager& files()
{
    return platform::FileManager::defaultManager();
}

// Only platform::Error is caught and read as nothing; an exception of any other type passes
// through to the caller.
std::optional<platform::URLResourceValues> resourceValues(const platform::Url& url, platform::URLResourceKey key)
{
    try {
        return files().resourceValues(url, { key });
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

// An optional scheme (lower case), an optional "www.", one label, a two- or three-letter
// suffix, an optional two-letter country suffix and an optional plain path. Matched against the
// whole text with ICU, as the platform's MATCHES predicate does.
constexpr const char* webAddressPattern
    = R"(((?:http|https)://)?(?:www\.)?[\w\d\-_]+\.\w{2,3}(\.\w{2})?(/(?<=/)(?:[\w\d\-./_]+)?)?)";

} // namespace

bool exists(const platform::Url& url)
{
    // Only the path is tested, so the scheme and query of the URL play no part.
    return files().fileExists(url.path());
}

bool isDirectory(const platform::Url& url)
{
    auto values = resourceValues(url, platform::URLResourceKey::isDirectory);
    // A readable result that lacks the value counts as false, the same as a result that cannot be
    // read at all.
    return values && values->isDirectory.value_or(false);
}

bool isPackage(const platform::Url& url)
{
    auto values = resourceValues(url, platform::URLResourceKey::isPackage);
    return values && values->isPackage.value_or(false);
}

bool isDirectoryOrPackage(const platform::Url& url)
{
    // These are two separate file-system reads, and the package read runs only when the item is
    // not a directory.
    return isDirectory(url) || isPackage(url);
}

bool isReadable(const platform::Url& url)
{
    // Readability is checked first, so the trash lookup runs only for items that are readable.
    if (!files().isReadableFile(url.path()))
        return false;
    return !isInTrash(files(), url);
}

std::optional<platform::UTType> utType(const platform::Url& url)
{
    auto values = resourceValues(url, platform::URLResourceKey::contentType);
    if (!values)
        return std::nullopt;
    // The values may be present while their contentType is absent, which also gives nothing.
    return values->contentType;
}

bool isRemote(const platform::Url& url)
{
    auto scheme = url.scheme();
    if (!scheme)
        return false;
    std::string lower;
    for (char c : *scheme)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // rfind at position 0 is a prefix test, so "HTTP", "https" and any other scheme beginning with
    // those four letters all count as remote.
    return lower.rfind("http", 0) == 0;
}

bool isValidForNetworkLookup(const platform::Url& url)
{
    // The pattern is compiled once, on the first call. If compiling fails, the pointer stays null
    // and every later call returns false.
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(webAddressPattern), 0, parseError, status));
        return U_SUCCESS(status) ? std::move(compiled) : nullptr;
    }();
    if (!pattern)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    auto text = icu::UnicodeString::fromUTF8(url.absoluteString());
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status))
        return false;
    bool matched = matcher->matches(status);
    return U_SUCCESS(status) && matched;
}

void deleteItem(const platform::Url& url)
{
    // Errors raised by removeItem are not caught here.
    files().removeItem(url);
}

void createDirectory(const platform::Url& url)
{
    bool isFolder = false;
    // When something exists, the out-parameter tells an existing folder (nothing to do) from any
    // other item, which throws EEXIST with the path.
    if (files().fileExists(url.path(), &isFolder)) {
        if (isFolder)
            return;
        throw platform::Error::posix(EEXIST, url.path());
    }
    files().createDirectory(url, true);
}

bool contains(const platform::Url& url, const std::string& path)
{
    // File URLs are compared by path and other URLs by absolute string. An empty `path` is found
    // in every subject, so it gives true.
    const std::string subject = url.isFileURL() ? url.path() : url.absoluteString();
    return subject == path || subject.find(path) != std::string::npos;
}

std::optional<platform::Url> resolveSymbolicLink(const platform::Url& url)
{
    try {
        auto destination = files().destinationOfSymbolicLink(url.path());
        // The base is the link's own path marked as not a directory, so a relative destination
        // replaces the last component. For example, the link /a/b/link pointing to "../t" gives
        // /a/t, while an absolute destination is kept as it is.
        return platform::Url::fileURLWithPath(destination, platform::Url::fileURLWithPath(url.path(), false));
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

std::optional<platform::Url> resolveAlias(const platform::Url& url)
{
    return resolveSymbolicLink(url);
}

std::optional<std::string> toBookmarkString(const platform::Url& url, platform::BookmarkCreationOptions)
{
    // Existence is checked before any bookmark data is made, so a missing item gives nothing
    // without calling Bookmark::create.
    if (!exists(url))
        return std::nullopt;
    try {
        return platform::Base64::encode(platform::Bookmark::create(url));
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

// For example, {a, "1"} and {b, no value} give "a=1&b=", and an empty list gives "".
std::string queryString(const std::vector<platform::URLQueryItem>& items)
{
    std::string out;
    for (const auto& item : items) {
        if (!out.empty())
            out += '&';
        out += item.name + "=" + item.value.value_or("");
    }
    return out;
}

std::optional<platform::Url> appendingBackwardsCompatible(
    const platform::Url& url, const std::vector<platform::URLQueryItem>& items)
{
    return url.appending(items);
}

platform::Url fileURLWithPathResolvingHome(const std::string& path)
{
    // For example, "~/docs" becomes the home folder followed by "/docs".
    if (!path.empty() && path.front() == '~')
        return platform::Url::fileURLWithPath(platform::homeDirectory() + path.substr(1));
    return platform::Url::fileURLWithPath(path);
}

std::optional<platform::Url> fileOrNetworkURLWithPath(const std::string& path)
{
    std::string prefix;
    // substr copes with text shorter than four characters, so "ht" gives a prefix that never
    // equals "http" and leads to a file URL.
    for (char c : path.substr(0, 4))
        prefix += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (prefix == "http")
        return platform::Url::fromString(path);
    return platform::Url::fileURLWithPath(path);
}

std::optional<platform::Url> urlFromBase64EncodedBookmarkString(
    const std::string& text, platform::BookmarkResolutionOptions)
{
    auto data = platform::Base64::decode(text);
    if (!data) {
        Log::error("Failed to resolve data string");
        return std::nullopt;
    }
    try {
        return platform::Bookmark::resolve(*data).url;
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

std::optional<platform::Url> fileURLWithPath(const std::string& path, const std::optional<std::string>& bookmarkString,
    platform::BookmarkResolutionOptions options)
{
    // The bookmark is decoded only when nothing exists at the plain path. The item it resolves to
    // is checked again, because a bookmark can point to something that has since gone.
    if (files().fileExists(path))
        return platform::Url::fileURLWithPath(path);
    if (!bookmarkString)
        return std::nullopt;
    auto resolved = urlFromBase64EncodedBookmarkString(*bookmarkString, options);
    if (!resolved || !exists(*resolved))
        return std::nullopt;
    return resolved;
}

} // namespace QRVKUtils
