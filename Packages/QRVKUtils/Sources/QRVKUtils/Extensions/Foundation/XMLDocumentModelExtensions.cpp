/*
 * Loads XML models from text, files or paths, removing every control and format character before
 * parsing, and writes an element to a file. A path becomes a file URL, the URL's file is read in
 * full and must be valid UTF-8, and the text is then stripped and parsed.
 */
#include "QRVKUtils/Extensions/Foundation/XMLDocumentModelExtensions.hpp"

#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"

#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Foundation/TextOperations.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace QRVKUtils {

std::string removingControlCharacters(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t index = 0;
    while (index < length) {
        std::int32_t start = index;
        UChar32 c;
        // U8_NEXT moves index past one sequence and sets c negative for ill-formed bytes. Those
        // bytes skip the category test and are copied unchanged. For example, "a\tb" becomes "ab".
        U8_NEXT(bytes, index, length, c);
        if (c >= 0) {
            auto type = u_charType(c);
            if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR)
                continue;
        }
        out.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(index - start));
    }
    return out;
}

platform::XMLDocumentModel xmlDocumentFromString(const std::string& text)
{
    return platform::XMLDocumentModel::parse(removingControlCharacters(text));
}

platform::XMLDocumentModel xmlDocumentFromURL(const platform::Url& url)
{
    // The read is capped at the model's maximumSize.
    auto data = platform::FileManager::defaultManager().contents(url.path(), platform::XMLDocumentModel::maximumSize);
    std::string text(data.begin(), data.end());
    // The UTF-8 check runs on the raw bytes, before any character is stripped.
    if (!platform::isValidUTF8(text))
        throw makeError("Failed to parse url for xml");
    return xmlDocumentFromString(text);
}

platform::XMLDocumentModel xmlDocumentFromPath(const std::string& path)
{
    return xmlDocumentFromURL(platform::Url::fileURLWithPath(path));
}

void write(const platform::XMLElementModel& element, const platform::Url& url)
{
    element.write(url.path());
}

} // namespace QRVKUtils
