#pragma once

#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/Value.hpp"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QRVKUtils {

// A key of a payload: its raw value is the entry name looked up, its case name is what error
// messages show. A key enumeration provides both through `rawValue(key)` and `caseName(key)`
// declared beside it.
template <typename Key>
concept DictionaryKey = requires(Key key)
{
    {
        rawValue(key)
        } -> std::convertible_to<std::string_view>;
    {
        caseName(key)
        } -> std::convertible_to<std::string_view>;
};

// Typed access to a loosely typed dictionary (often a decoded JSON object). A getter whose entry
// is missing or of another kind throws the system's error "No '<case name>' in payload"; texts are
// never read as numbers. Immutable, so usable from any thread.
class DictionaryParser {
public:
    explicit DictionaryParser(platform::ValueDictionary payload);
    // Decodes a JSON object text. Throws "Failed to convert to data" for text that is not UTF-8,
    // the JSON reader's own error for text that is not JSON (or nests too deeply), and "Failed to
    // parse JSON" for a top level that is not an object.
    static DictionaryParser fromJSONData(std::string_view jsonData);

    const platform::ValueDictionary& payload() const { return m_payload; }

    // The payload as compact JSON; nothing when it holds values JSON cannot.
    std::optional<platform::Data> jsonValue() const;
    // The payload as an XML property list; nothing when it holds null values.
    std::optional<platform::Data> plistValue() const;
    // The payload's compact JSON, or "nil".
    std::string description() const;
    // Writes the description to the debug log.
    void print() const;

    template <DictionaryKey Key> platform::ValueDictionary dictionary(Key key) const
    {
        return dictionary(rawValue(key), caseName(key));
    }
    // Its message also carries the whole payload.
    template <DictionaryKey Key> std::vector<platform::ValueDictionary> dictionaries(Key key) const
    {
        return dictionaries(rawValue(key), caseName(key));
    }
    template <DictionaryKey Key> std::vector<std::string> strings(Key key) const
    {
        return strings(rawValue(key), caseName(key));
    }
    template <DictionaryKey Key> std::string string(Key key) const { return string(rawValue(key), caseName(key)); }
    // A text starting with "/" is a file path; otherwise it must parse as a URL ("Failed to parse
    // URL with path <text>").
    template <DictionaryKey Key> platform::Url url(Key key) const { return url(rawValue(key), caseName(key)); }
    // A boolean, else a text: "true" in any case or "1" is true, every other text false.
    template <DictionaryKey Key> bool bool_(Key key) const { return bool_(rawValue(key), caseName(key)); }
    template <DictionaryKey Key> std::int64_t int_(Key key) const { return int_(rawValue(key), caseName(key)); }
    template <DictionaryKey Key> float float_(Key key) const { return float_(rawValue(key), caseName(key)); }
    template <DictionaryKey Key> double double_(Key key) const { return double_(rawValue(key), caseName(key)); }

    // The same getters by entry name and shown name.
    platform::ValueDictionary dictionary(std::string_view name, std::string_view shown) const;
    std::vector<platform::ValueDictionary> dictionaries(std::string_view name, std::string_view shown) const;
    std::vector<std::string> strings(std::string_view name, std::string_view shown) const;
    std::string string(std::string_view name, std::string_view shown) const;
    platform::Url url(std::string_view name, std::string_view shown) const;
    bool bool_(std::string_view name, std::string_view shown) const;
    std::int64_t int_(std::string_view name, std::string_view shown) const;
    float float_(std::string_view name, std::string_view shown) const;
    double double_(std::string_view name, std::string_view shown) const;

private:
    const platform::Value* entry(std::string_view name) const;

    platform::ValueDictionary m_payload;
};

} // namespace QRVKUtils
