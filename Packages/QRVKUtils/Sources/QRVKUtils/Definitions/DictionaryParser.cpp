/*
 * Wraps a loosely typed dictionary and hands out its entries as typed values. Each getter finds
 * the entry by its raw name through `entry`, checks its kind, and throws an error naming the shown
 * name, not the raw one, when the entry is missing or of another kind. `fromJSONData` is the way
 * in from text. `jsonValue` and `description` both go through `compactJSON`, which turns a
 * writer's error into nothing, so serialising a payload never throws.
 */
#include "QRVKUtils/Definitions/DictionaryParser.hpp"

#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/StringExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/JSONSerialization.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/TextOperations.hpp"

#include <cmath>
#include <limits>

namespace QRVKUtils {

namespace {

    // The common error of the getters, built from the shown name so the message matches the key's
    // case name.
    platform::Error notFound(std::string_view shown)
    {
        return makeError("No '" + std::string(shown) + "' in payload");
    }

    // The JSON writer throws for values JSON cannot hold; catching here lets `jsonValue` return
    // nothing and `description` fall back to "nil".
    std::optional<std::string> compactJSON(const platform::ValueDictionary& payload)
    {
        try {
            return platform::JSONSerialization::data(platform::Value(payload));
        } catch (const platform::Error&) {
            return std::nullopt;
        }
    }

} // namespace

DictionaryParser::DictionaryParser(platform::ValueDictionary payload)
    : m_payload(std::move(payload))
{
}

DictionaryParser DictionaryParser::fromJSONData(std::string_view jsonData)
{
    // Checked before parsing so text that is not UTF-8 gets its own message instead of whatever
    // the JSON reader would report.
    if (!platform::isValidUTF8(jsonData))
        throw makeError("Failed to convert to data");
    auto object = platform::JSONSerialization::jsonObject(jsonData);
    // Null for a valid JSON top level that is not an object, such as an array or a bare string.
    // The dictionary is then moved out of the local parse result, which is about to go away.
    auto* dictionary = object.dictionaryValue();
    if (!dictionary)
        throw makeError("Failed to parse JSON");
    return DictionaryParser(std::move(*dictionary));
}

std::optional<platform::Data> DictionaryParser::jsonValue() const
{
    auto text = compactJSON(m_payload);
    if (!text)
        return std::nullopt;
    // The compact JSON text, copied byte for byte into the data buffer.
    return platform::Data(text->begin(), text->end());
}

std::optional<platform::Data> DictionaryParser::plistValue() const
{
    try {
        // The property list writer's error is swallowed the same way as the JSON writer's, so this
        // also never throws.
        return platform::PropertyList::write(platform::Value(m_payload), platform::PropertyList::Format::xml);
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

std::string DictionaryParser::description() const
{
    return compactJSON(m_payload).value_or("nil");
}

void DictionaryParser::print() const
{
    Log::debug(*this);
}

const platform::Value* DictionaryParser::entry(std::string_view name) const
{
    // The lookup needs an owning string key. The returned pointer points into `m_payload`, so it
    // stays valid while this parser lives; a missing name gives null.
    auto found = m_payload.find(std::string(name));
    return found == m_payload.end() ? nullptr : &found->second;
}

platform::ValueDictionary DictionaryParser::dictionary(std::string_view name, std::string_view shown) const
{
    auto* value = entry(name);
    if (!value || !value->isDictionary())
        throw notFound(shown);
    // Returns a copy of the nested dictionary, not a view into the payload.
    return *value->dictionaryValue();
}

std::vector<platform::ValueDictionary> DictionaryParser::dictionaries(
    std::string_view name, std::string_view shown) const
{
    auto* value = entry(name);
    std::vector<platform::ValueDictionary> result;
    // All or nothing: a single element that is not a dictionary rejects the whole array, while an
    // empty array gives an empty result. The error carries the full payload, or "nil" when it
    // cannot be written as JSON.
    bool accepted = value && value->isArray();
    if (accepted) {
        for (const auto& element : *value->arrayValue()) {
            if (!element.isDictionary()) {
                accepted = false;
                break;
            }
            result.push_back(*element.dictionaryValue());
        }
    }
    if (!accepted)
        throw makeError("No '" + std::string(shown) + "' in payload. The full payload is: " + description());
    return result;
}

std::vector<std::string> DictionaryParser::strings(std::string_view name, std::string_view shown) const
{
    auto* value = entry(name);
    if (!value || !value->isArray())
        throw notFound(shown);
    std::vector<std::string> result;
    // Same rule as for dictionaries: one non-text element, such as a number in `["a", 1]`, throws
    // the not-found error for the whole entry.
    for (const auto& element : *value->arrayValue()) {
        if (!element.isString())
            throw notFound(shown);
        result.push_back(*element.stringValue());
    }
    return result;
}

std::string DictionaryParser::string(std::string_view name, std::string_view shown) const
{
    auto* value = entry(name);
    if (!value || !value->isString())
        throw notFound(shown);
    return *value->stringValue();
}

platform::Url DictionaryParser::url(std::string_view name, std::string_view shown) const
{
    // `string` throws first when the entry is missing or not text. Then "/tmp/a" becomes a file
    // URL and anything else, the empty text included, must parse as a URL.
    auto text = string(name, shown);
    if (!text.empty() && text.front() == '/')
        return platform::Url::fileURLWithPath(text);
    if (auto parsed = platform::Url::fromString(text))
        return *parsed;
    throw makeError("Failed to parse URL with path " + text);
}

bool DictionaryParser::bool_(std::string_view name, std::string_view shown) const
{
    // A real boolean wins. Otherwise the entry must be text, so a number such as 1 throws
    // not-found from `string` rather than counting as true.
    if (auto* value = entry(name); value && value->isBool())
        return *value->boolValue();
    return boolValue(string(name, shown));
}

std::int64_t DictionaryParser::int_(std::string_view name, std::string_view shown) const
{
    auto* value = entry(name);
    // Booleans are not numbers here, and a double counts only when it is whole and in range.
    auto number = value && value->isNumber() ? value->numberAsInteger() : std::nullopt;
    if (!number)
        throw notFound(shown);
    return *number;
}

float DictionaryParser::float_(std::string_view name, std::string_view shown) const
{
    auto* value = entry(name);
    auto number = value && value->isNumber() ? value->numberAsDouble() : std::nullopt;
    // A finite number beyond the float range would become infinite: refused rather than changed.
    if (!number || (std::isfinite(*number) && std::fabs(*number) > std::numeric_limits<float>::max()))
        throw notFound(shown);
    // Infinities and NaN pass the check above and survive the cast unchanged; an in-range value is
    // rounded to a nearby float, so 0.1 does not stay exact.
    return static_cast<float>(*number);
}

double DictionaryParser::double_(std::string_view name, std::string_view shown) const
{
    auto* value = entry(name);
    // No range check is needed, since the value is already a double.
    auto number = value && value->isNumber() ? value->numberAsDouble() : std::nullopt;
    if (!number)
        throw notFound(shown);
    return *number;
}

} // namespace QRVKUtils
