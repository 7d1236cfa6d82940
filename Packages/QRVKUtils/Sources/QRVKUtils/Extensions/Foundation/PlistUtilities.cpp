/*
 * Converts between property-list dictionaries and XML documents by going through text: the
 * serialiser writes or reads XML, and the XML document model carries it. Reading takes an
 * element's compact XML text, cleans its data elements with cleanedPlistText, checks UTF-8 and
 * hands it to the property-list parser. dictionary(url) loads a file into a document first and
 * then follows the same path.
 */
#include "QRVKUtils/Extensions/Foundation/PlistUtilities.hpp"

#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/XMLDocumentModelExtensions.hpp"

#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/TextOperations.hpp"

namespace QRVKUtils::PlistUtilities {

namespace {

    void replaceAll(std::string& text, const std::string& from, const std::string& to)
    {
        // The next search starts after the inserted text, so a replacement that contains `from` is
        // not scanned again and the loop ends.
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }

} // namespace

platform::XMLDocumentModel dictionaryToPlist(const platform::ValueDictionary& dictionary)
{
    auto text = platform::PropertyList::writeXML(platform::Value(dictionary));
    auto document = platform::XMLDocumentModel::parse(text);
    auto options = document.options();
    options.characterEncoding = "utf-8";
    // The document's options are changed before it is returned: the encoding is declared as utf-8
    // and the document is marked as not standalone.
    options.standalone = false;
    document.setOptions(options);
    return document;
}

std::string cleanedPlistText(const std::string& compactText)
{
    std::string text = compactText;
    replaceAll(text, "<data />", "<data></data>");
    replaceAll(text, "<data/>", "<data></data>");
    // Base64 layout inside data elements only; text values are left alone.
    std::string out;
    out.reserve(text.size());
    std::size_t position = 0;
    for (;;) {
        auto open = text.find("<data>", position);
        if (open == std::string::npos)
            break;
        // 6 is the length of "<data>". The opening tag is copied with the text before it, and only
        // what follows it is cleaned.
        auto contentStart = open + 6;
        auto close = text.find("</data>", contentStart);
        // An unclosed data element stops the cleaning, and the rest from position is copied
        // unchanged below.
        if (close == std::string::npos)
            break;
        out.append(text, position, contentStart - position);
        std::string content = text.substr(contentStart, close - contentStart);
        replaceAll(content, "&#10;", "");
        replaceAll(content, "&#13;", "");
        replaceAll(content, "&#9;", "");
        for (char c : content) {
            if (c != '\t' && c != '\n' && c != '\r' && c != ' ')
                out += c;
        }
        // Resuming at the closing tag copies "</data>" together with the next stretch of plain
        // text.
        position = close;
    }
    out.append(text, position, std::string::npos);
    return out;
}

platform::ValueDictionary plistToDictionary(const platform::XMLElementModel& element)
{
    std::optional<platform::XMLElementModel> plist;
    if (element.name() == "plist")
        plist = element;
    else
        plist = element.firstDescendant("plist");
    // When there is no "plist" descendant, the element itself goes to the parser.
    if (!plist)
        plist = element;
    auto text = cleanedPlistText(plist->xmlString());
    // An element built in code can hold any bytes; a document read from text cannot.
    if (!platform::isValidUTF8(text))
        throw makeError("Failed to convert string to data");
    auto value = platform::PropertyList::read(std::string_view(text));
    if (auto dictionary = value.dictionaryValue())
        return *dictionary;
    throw makeError("Failed to convert propertyList to KeyValueDictionary");
}

platform::ValueDictionary dictionary(const platform::Url& url)
{
    // The read is limited to the property-list maximum size.
    auto data = platform::FileManager::defaultManager().contents(url.path(), platform::PropertyList::maximumSize);
    std::string text(data.begin(), data.end());
    if (!platform::isValidUTF8(text))
        throw makeError("Failed to parse url for xml");
    auto root = xmlDocumentFromString(text).rootElement();
    return plistToDictionary(*root);
}

} // namespace QRVKUtils::PlistUtilities
