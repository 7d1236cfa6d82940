#pragma once

#include "Platform/Foundation/Value.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace MUVUtils {

// The dynamic JSON value: a dictionary, array, string, number, Boolean or null.
using JSONValue = platform::Value;

// The elements ordered by the lower-cased string each holds under `sortTerm`. The sort is stable;
// elements without a string there keep their order after all the others.
std::vector<JSONValue> sortedJSONArray(const std::vector<JSONValue>& elements, const std::string& sortTerm);

// The value's string form: a string itself, a number in decimal, "true" or "false", and "" for
// null, arrays and dictionaries.
std::string stringValue(const JSONValue& value);
// Whether the value, read as a dictionary, has a member that is not null.
bool containsValidChild(const JSONValue& value);
// Every member that is not null, as its string form.
std::map<std::string, std::string> stringValueDictionary(const JSONValue& value);

// Turning JSON data into dictionaries. Malformed data and a top level that is not an object give
// nothing.
struct JSONUtilities {
    // Also nothing, with the error entry "Failed to convert keys to string", for keys that are not text.
    static std::optional<platform::ValueDictionary> keyValueDictionary(const platform::Data& data);
    static std::optional<platform::ValueDictionary> dictionary(const platform::Data& data);
};

} // namespace MUVUtils
