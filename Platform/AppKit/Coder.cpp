/*
 * Implements the Coder's reading of one object's typed, keyed child elements. Each decode goes
 * through property, which takes the first child with the key, records the key as read even when
 * its element name is wrong, and fails unless the element name matches the expected type. The
 * value is then parsed from the element's text or attributes, and any bad value goes to fail,
 * which throws an Error prefixed with the file name, the object's id and its class. Numbers go
 * through parseNumbers, built on std::from_chars, which needs finite values and an exact count.
 * unreadKeys lists the keys that property never saw, which is how a misspelt key is found;
 * containsValueForKey does not mark a key as read.
 */
#include "Platform/AppKit/Coder.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Graphics/Image.hpp"

#include <charconv>
#include <cmath>
#include <map>

namespace platform {

namespace {

    // Built once, on first use; each decode calls the stored function, so the colour is fetched at
    // decode time.
    const std::map<std::string, Color (*)()>& systemColors()
    {
        static const std::map<std::string, Color (*)()> colors {
            { "controlAccentColor", &Color::controlAccentColor },
            { "controlColor", &Color::controlColor },
            { "controlBackgroundColor", &Color::controlBackgroundColor },
            { "controlTextColor", &Color::controlTextColor },
            { "secondaryLabelColor", &Color::secondaryLabelColor },
            { "selectedControlColor", &Color::selectedControlColor },
            { "disabledControlTextColor", &Color::disabledControlTextColor },
            { "textColor", &Color::textColor },
            { "grayColor", &Color::grayColor },
            { "blackColor", &Color::blackColor },
            { "whiteColor", &Color::whiteColor },
            { "clearColor", &Color::clearColor },
        };
        return colors;
    }

    std::string trimmed(const std::string& text)
    {
        auto begin = text.find_first_not_of(" \t\r\n");
        if (begin == std::string::npos)
            return {};
        auto end = text.find_last_not_of(" \t\r\n");
        // Example: "  YES\n" gives begin 2 and end 4, so substr(2, 3) is "YES"; text of only
        // whitespace gives an empty string.
        return text.substr(begin, end - begin + 1);
    }

} // namespace

Coder::Coder(XMLElementModel element, std::string fileName, std::filesystem::path resourceFolder)
    : m_element(std::move(element))
    , m_fileName(std::move(fileName))
    , m_resourceFolder(std::move(resourceFolder))
{
}

std::string Coder::objectId() const
{
    // A missing id reads as an empty string, and fail then leaves the id out of its message.
    return m_element.attributeValue("id").value_or("");
}

std::string Coder::className() const
{
    return m_element.attributeValue("class").value_or("");
}

void Coder::fail(const std::string& message) const
{
    auto id = objectId();
    std::string where = m_fileName + ": object";
    if (!id.empty())
        where += " '" + id + "'";
    where += " (" + className() + "): ";
    // Example message: "Main.xml: object 'b1' (Button): bad frame …", raised with domain
    // "InterfaceFile" and code 1.
    throw Error::withDescription("InterfaceFile", 1, where + message);
}

std::optional<std::vector<double>> Coder::parseNumbers(const std::string& text, std::size_t count)
{
    std::vector<double> numbers;
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    while (cursor < end) {
        while (cursor < end && (*cursor == ' ' || *cursor == '\t' || *cursor == '\n' || *cursor == '\r'))
            ++cursor;
        if (cursor == end)
            break;
        double value = 0;
        // from_chars accepts forms such as "inf" and "nan", which the isfinite check rejects, and
        // it does not accept a leading '+'.
        auto [next, error] = std::from_chars(cursor, end, value);
        if (error != std::errc() || !std::isfinite(value))
            return std::nullopt;
        // Each number must end at whitespace or at the end of the text, so "1,2" fails.
        if (next < end && *next != ' ' && *next != '\t' && *next != '\n' && *next != '\r')
            return std::nullopt;
        numbers.push_back(value);
        cursor = next;
    }
    // Example: "0 0 20 20" with count 4 passes and "0 0 20" does not; empty text gives no numbers,
    // so it passes only when count is 0.
    if (numbers.size() != count)
        return std::nullopt;
    return numbers;
}

Rect Coder::frame() const
{
    auto text = m_element.attributeValue("frame");
    if (!text)
        return {};
    auto numbers = parseNumbers(*text, 4);
    // Only the sizes must not be negative; the origin may be. An absent frame is a zero rect, not
    // a failure.
    if (!numbers || (*numbers)[2] < 0 || (*numbers)[3] < 0)
        fail("bad frame \"" + *text + "\" (expected x y width height, sizes not negative)");
    return Rect((*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]);
}

std::optional<unsigned> Coder::autoresizingMask() const
{
    auto text = m_element.attributeValue("autoresizingMask");
    if (!text)
        return std::nullopt;
    unsigned value = 0;
    auto [next, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be one unsigned number, and only the low six bits may be set, so values
    // above 63 fail.
    if (error != std::errc() || next != text->data() + text->size() || value > 63)
        fail("bad autoresizingMask \"" + *text + "\"");
    return value;
}

std::optional<XMLElementModel> Coder::property(const std::string& key, const char* type) const
{
    for (auto& child : m_element.children()) {
        // Children without a key give an empty optional, which never equals the key, so they are
        // skipped.
        if (child.attributeValue("key") != key)
            continue;
        // Marked read before the type check, so a key with the wrong element is reported by fail
        // rather than as unread. A second child with the same key is never decoded, but it shares
        // the key and so is not listed as unread.
        m_read.insert(key);
        if (child.name() != type)
            fail("property '" + key + "' is written as <" + child.name() + ">, expected <" + type + ">");
        return child;
    }
    return std::nullopt;
}

bool Coder::containsValueForKey(const std::string& key) const
{
    for (auto& child : m_element.children())
        if (child.attributeValue("key") == key)
            return true;
    return false;
}

std::optional<std::string> Coder::decodeString(const std::string& key) const
{
    auto element = property(key, "string");
    if (!element)
        return std::nullopt;
    // Strings keep their text as written; the other types trim or skip whitespace.
    return element->stringValue();
}

std::optional<bool> Coder::decodeBool(const std::string& key) const
{
    auto element = property(key, "bool");
    if (!element)
        return std::nullopt;
    auto text = trimmed(element->stringValue());
    // Only these exact spellings count, checked after trimming and case-sensitive.
    if (text == "true" || text == "YES")
        return true;
    if (text == "false" || text == "NO")
        return false;
    fail("property '" + key + "': \"" + text + "\" is not true or false");
}

std::optional<std::int64_t> Coder::decodeInteger(const std::string& key) const
{
    auto element = property(key, "integer");
    if (!element)
        return std::nullopt;
    auto text = trimmed(element->stringValue());
    std::int64_t value = 0;
    auto [next, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out-of-range values fail through the error check, and trailing text through the end check.
    if (text.empty() || error != std::errc() || next != text.data() + text.size())
        fail("property '" + key + "': \"" + text + "\" is not an integer");
    return value;
}

std::optional<double> Coder::decodeDouble(const std::string& key) const
{
    auto element = property(key, "double");
    if (!element)
        return std::nullopt;
    auto numbers = parseNumbers(element->stringValue(), 1);
    if (!numbers)
        fail("property '" + key + "': \"" + element->stringValue() + "\" is not a number");
    return numbers->front();
}

std::optional<Rect> Coder::decodeRect(const std::string& key) const
{
    auto element = property(key, "rect");
    if (!element)
        return std::nullopt;
    auto numbers = parseNumbers(element->stringValue(), 4);
    if (!numbers)
        fail("property '" + key + "': \"" + element->stringValue() + "\" is not x y width height");
    // Unlike frame(), a rect property may have negative sizes.
    return Rect((*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]);
}

std::optional<Size> Coder::decodeSize(const std::string& key) const
{
    auto element = property(key, "size");
    if (!element)
        return std::nullopt;
    auto numbers = parseNumbers(element->stringValue(), 2);
    if (!numbers)
        fail("property '" + key + "': \"" + element->stringValue() + "\" is not width height");
    return Size((*numbers)[0], (*numbers)[1]);
}

std::optional<Point> Coder::decodePoint(const std::string& key) const
{
    auto element = property(key, "point");
    if (!element)
        return std::nullopt;
    auto numbers = parseNumbers(element->stringValue(), 2);
    if (!numbers)
        fail("property '" + key + "': \"" + element->stringValue() + "\" is not x y");
    return Point((*numbers)[0], (*numbers)[1]);
}

std::optional<Color> Coder::decodeColor(const std::string& key) const
{
    auto element = property(key, "color");
    if (!element)
        return std::nullopt;
    // A system attribute takes precedence, and any red, green, blue or alpha attributes beside it
    // go unread.
    if (auto system = element->attributeValue("system")) {
        auto found = systemColors().find(*system);
        if (found == systemColors().end())
            fail("property '" + key + "': unknown system colour \"" + *system + "\"");
        return found->second();
    }
    // Alpha defaults to 1, while red, green and blue are required; example: red="1" green="0"
    // blue="0" gives opaque red.
    double components[4] = { 0, 0, 0, 1 };
    const char* names[4] = { "red", "green", "blue", "alpha" };
    for (int i = 0; i < 4; ++i) {
        auto text = element->attributeValue(names[i]);
        if (!text) {
            if (i < 3)
                fail("property '" + key + "': colour without " + names[i]);
            continue;
        }
        auto numbers = parseNumbers(*text, 1);
        // Each component must lie in 0…1, both ends included.
        if (!numbers || numbers->front() < 0 || numbers->front() > 1)
            fail("property '" + key + "': " + names[i] + " \"" + *text + "\" is not a number from 0 to 1");
        components[i] = numbers->front();
    }
    return Color::sRGB(components[0], components[1], components[2], components[3]);
}

std::shared_ptr<Image> Coder::decodeImage(const std::string& key) const
{
    auto element = property(key, "image");
    if (!element)
        return nullptr;
    auto name = element->attributeValue("name").value_or("");
    // Names are resource names, never paths.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        fail("property '" + key + "': bad image name \"" + name + "\"");
    // The resource folder is tried first, .svg before .png; the error_code form keeps filesystem
    // errors from throwing, and a file that does not load falls through to the next extension and
    // then to Image::named.
    if (!m_resourceFolder.empty())
        for (const char* extension : { ".svg", ".png" }) {
            auto path = m_resourceFolder / (name + extension);
            std::error_code error;
            if (std::filesystem::is_regular_file(path, error))
                if (auto image = Image::contentsOfFile(path))
                    return image;
        }
    if (auto image = Image::named(name))
        return image;
    fail("property '" + key + "': no image named \"" + name + "\"");
}

std::shared_ptr<Font> Coder::decodeFont(const std::string& key) const
{
    auto element = property(key, "font");
    if (!element)
        return nullptr;
    // A missing size reads as empty text, which parses to no numbers and so fails; the size must
    // also be above zero.
    auto sizeText = element->attributeValue("size").value_or("");
    auto size = parseNumbers(sizeText, 1);
    if (!size || size->front() <= 0)
        fail("property '" + key + "': bad font size \"" + sizeText + "\"");
    // Only the exact text "true" makes the font bold, unlike decodeBool, which also takes "YES".
    bool bold = element->attributeValue("bold") == "true";
    // A named font is asked for with the system font of the same size and weight passed along as
    // the third argument.
    if (auto name = element->attributeValue("name"))
        return Font::fontWithName(*name, size->front(),
            bold ? Font::boldSystemFontOfSize(size->front()) : Font::systemFontOfSize(size->front()));
    return bold ? Font::boldSystemFontOfSize(size->front()) : Font::systemFontOfSize(size->front());
}

std::vector<std::string> Coder::unreadKeys() const
{
    std::vector<std::string> keys;
    // Children without a key are never listed, and the rest come in file order.
    for (auto& child : m_element.children()) {
        auto key = child.attributeValue("key");
        if (key && !m_read.contains(*key))
            keys.push_back(*key);
    }
    return keys;
}

} // namespace platform
