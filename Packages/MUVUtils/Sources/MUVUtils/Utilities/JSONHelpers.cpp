/*
 * Turns platform::Value JSON into sorted arrays, string forms and string maps, and parses raw
 * bytes into dictionaries. Both dictionary functions parse through one local function that
 * swallows platform errors. They share its behaviour on malformed input and add only the check
 * that the top level is an object.
 */
#include "MUVUtils/Utilities/JSONHelpers.hpp"

#include "QRVKUtils/Extensions/Foundation/FoundationObjectHelpers.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/JSONSerialization.hpp"
#include "Platform/Foundation/TextOperations.hpp"

#include <algorithm>
#include <string_view>

namespace MUVUtils {

namespace {

    std::optional<JSONValue> parsed(const platform::Data& data)
    {
        // The bytes are viewed as text without copying them, and a parse error thrown by the
        // platform becomes nullopt.
        try {
            return platform::JSONSerialization::jsonObject(
                std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        } catch (const platform::Error&) {
            return std::nullopt;
        }
    }

} // namespace

std::vector<JSONValue> sortedJSONArray(const std::vector<JSONValue>& elements, const std::string& sortTerm)
{
    // Keys are worked out once; an element without a string key ranks after every keyed one, which
    // keeps the order strict and weak (a plain "both are strings" test is not).
    std::vector<std::pair<std::optional<std::string>, const JSONValue*>> keyed;
    keyed.reserve(elements.size());
    for (const auto& element : elements) {
        // Example with sortTerm "name": the elements {"name":"b"}, {"name":5} and {"name":"A"} get
        // the keys "b", none and "a". The sort then yields {"name":"A"}, {"name":"b"}, {"name":5}.
        const auto* member = element.find(sortTerm);
        if (member && member->isString())
            keyed.emplace_back(platform::lowercased(*member->stringValue()), &element);
        else
            keyed.emplace_back(std::nullopt, &element);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        // An unkeyed element is never less than another, and every keyed element is less than it.
        // Unkeyed elements therefore sink to the end, and the stable sort keeps their original
        // order.
        if (!a.first)
            return false;
        if (!b.first)
            return true;
        return *a.first < *b.first;
    });
    std::vector<JSONValue> result;
    result.reserve(keyed.size());
    // The pointers refer into elements, which outlives this loop, so each element is copied
    // exactly once here.
    for (const auto& [key, element] : keyed)
        result.push_back(*element);
    return result;
}

std::string stringValue(const JSONValue& value)
{
    switch (value.kind()) {
    case JSONValue::Kind::string:
        return *value.stringValue();
    case JSONValue::Kind::boolean:
        return *value.boolValue() ? "true" : "false";
    case JSONValue::Kind::integer:
        return std::to_string(*value.integerValue());
    case JSONValue::Kind::real:
        // Reals go through platform::shortestText, while integers print with std::to_string.
        return platform::shortestText(*value.realValue());
    default:
        // Null, arrays and dictionaries land here and give the empty string.
        return "";
    }
}

bool containsValidChild(const JSONValue& value)
{
    const auto* dictionary = value.dictionaryValue();
    // A value that is not a dictionary gives false, and so does an empty dictionary.
    if (!dictionary)
        return false;
    return std::any_of(
        dictionary->begin(), dictionary->end(), [](const auto& member) { return !member.second.isNull(); });
}

std::map<std::string, std::string> stringValueDictionary(const JSONValue& value)
{
    std::map<std::string, std::string> result;
    if (const auto* dictionary = value.dictionaryValue()) {
        // Null members are dropped rather than stored as "". Arrays and nested dictionaries are
        // kept, with the empty string as their form.
        for (const auto& [key, member] : *dictionary)
            if (!member.isNull())
                result.emplace(key, stringValue(member));
    }
    return result;
}

std::optional<platform::ValueDictionary> JSONUtilities::keyValueDictionary(const platform::Data& data)
{
    auto object = parsed(data);
    if (!object || !object->isDictionary())
        return std::nullopt;
    // Converting the keys is left to QRVKUtils::keyValueDictionary, which decides the result when
    // a key is not text.
    return QRVKUtils::keyValueDictionary(*object);
}

std::optional<platform::ValueDictionary> JSONUtilities::dictionary(const platform::Data& data)
{
    auto object = parsed(data);
    if (!object || !object->isDictionary())
        return std::nullopt;
    // The object's dictionary is copied out as it stands, with no key conversion.
    return *object->dictionaryValue();
}

} // namespace MUVUtils
