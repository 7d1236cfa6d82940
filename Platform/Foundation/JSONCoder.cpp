/*
 * Converts between the Value tree used by keyed coding and nlohmann JSON text. Encoding walks the
 * tree recursively while a shared CodingPath records the current key or index, so a failure can
 * report where it happened. Decoding first runs nlohmann's parser with a callback that refuses
 * deep nesting, and only then converts the result recursively. Data becomes base64 text and dates
 * become plain numbers, so what is parsed back holds strings and numbers in their place.
 */
#include "Platform/Foundation/JSONCoder.hpp"

#include "Platform/Foundation/Base64.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace platform {

namespace {

    using Json = nlohmann::json;

    // Each array index or dictionary key is pushed before recursing and popped after. When a value
    // throws, the path names it, for example the key "items" and then index 2.
    Json toJson(const Value& value, CodingPath& path)
    {
        switch (value.kind()) {
        case Value::Kind::null:
            return nullptr;
        case Value::Kind::boolean:
            return *value.boolValue();
        case Value::Kind::integer:
            return *value.integerValue();
        case Value::Kind::unsignedInteger:
            return *value.unsignedIntegerValue();
        case Value::Kind::real: {
            double number = *value.realValue();
            // NaN and infinities have no JSON spelling, so they throw instead of being written.
            if (!std::isfinite(number))
                throw EncodingError(path, "Unable to encode " + value.description() + " directly in JSON.");
            return number;
        }
        case Value::Kind::string:
            return *value.stringValue();
        case Value::Kind::data:
            return Base64::encode(*value.dataValue());
        case Value::Kind::date:
            // A date is written as a bare number of seconds, so it comes back from fromJson as a
            // real, not as a date.
            return value.dateValue()->timeIntervalSinceReferenceDate;
        case Value::Kind::array: {
            Json out = Json::array();
            int index = 0;
            for (const auto& element : *value.arrayValue()) {
                path.push_back(CodingKey::index(index++));
                out.push_back(toJson(element, path));
                path.pop_back();
            }
            return out;
        }
        case Value::Kind::dictionary: {
            Json out = Json::object();
            for (const auto& [key, element] : *value.dictionaryValue()) {
                path.push_back(CodingKey::key(key));
                // The object's keys come out in sorted order, whatever order the dictionary
                // iterates in.
                out[key] = toJson(element, path);
                path.pop_back();
            }
            return out;
        }
        }
        // Reached only for a kind outside the cases above.
        return nullptr;
    }

    // The inverse conversion. It takes no path, because text that parsed cannot fail here. JSON
    // null, and any type not listed, becomes a default Value.
    Value fromJson(const Json& json)
    {
        switch (json.type()) {
        case Json::value_t::boolean:
            return json.get<bool>();
        case Json::value_t::number_integer:
            return Value(static_cast<long long>(json.get<std::int64_t>()));
        case Json::value_t::number_unsigned: {
            auto number = json.get<std::uint64_t>();
            // Only unsigned numbers above INT64_MAX become reals. For example, 9223372036854775808
            // (2^63) loses exactness as a double, while 5 stays an integer.
            if (number <= static_cast<std::uint64_t>(INT64_MAX))
                return Value(static_cast<long long>(number));
            return Value(static_cast<double>(number));
        }
        case Json::value_t::number_float:
            return json.get<double>();
        case Json::value_t::string:
            return json.get<std::string>();
        case Json::value_t::array: {
            ValueArray out;
            out.reserve(json.size());
            for (const auto& element : json)
                out.push_back(fromJson(element));
            return out;
        }
        case Json::value_t::object: {
            ValueDictionary out;
            for (const auto& [key, element] : json.items())
                out.emplace(key, fromJson(element));
            return out;
        }
        default:
            return Value();
        }
    }

} // namespace

// An indent of 2 gives pretty-printed output; -1 gives compact output on a single line.
std::string JSONEncoder::encodeTree(const Value& tree) const
{
    CodingPath path;
    // Our own encoder's trees are shallow; the recursion depth here is the tree's depth.
    return toJson(tree, path).dump(prettyPrinted ? 2 : -1);
}

Value JSONDecoder::parse(std::string_view text)
{
    // The parser is iterative; the depth limit keeps the conversion below (recursive) bounded.
    int depth = 0;
    bool tooDeep = false;
    // The outermost container starts at level 0, so depth counts nested containers. With a limit
    // of 512, 512 nested arrays pass and a 513th is refused. Once tooDeep is set, every later
    // event returns false, which discards it.
    Json::parser_callback_t limit = [&](int level, Json::parse_event_t event, Json&) {
        if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) {
            depth = level + 1;
            if (depth > maximumDepth)
                tooDeep = true;
        }
        return !tooDeep;
    };
    // The final false turns syntax errors into a discarded result instead of an exception.
    Json json = Json::parse(text.begin(), text.end(), limit, false);
    // Checked before is_discarded, because a refused container can also leave the result
    // discarded, and the depth message is the more precise one.
    if (tooDeep)
        throw DecodingError::dataCorrupted(
            {}, "The given data nests deeper than " + std::to_string(maximumDepth) + " levels.");
    if (json.is_discarded())
        throw DecodingError::dataCorrupted({}, "The given data was not valid JSON.");
    return fromJson(json);
}

} // namespace platform
