#pragma once

#include "Platform/Foundation/XMLElementModel.hpp"

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VURIV {

// One attribute of an XML element: the element's name, the attribute's key and its value.
// `toAttributes` always stores text; a caller may store any value.
struct Attribute {
    Attribute() = default;
    Attribute(std::string name, std::string key, std::any value)
        : name(std::move(name))
        , key(std::move(key))
        , value(std::move(value))
    {
    }

    std::string name;
    std::string key;
    std::any value; // empty: no value
};

// Typed reads by key. Keys are equal when canonically equivalent (letter case matters); the first
// attribute with the key answers, even when a later one would hold text.
std::optional<std::string> getStringValue(const std::vector<Attribute>& attributes, const std::string& key);
// The text as a C-locale floating-point number, whole; leading white space or leftovers give nothing.
std::optional<double> getDoubleValue(const std::vector<Attribute>& attributes, const std::string& key);
// The text as a signed decimal ("+7", "-5"); "12.0", blanks and out-of-range values give nothing.
std::optional<std::int64_t> getIntValue(const std::vector<Attribute>& attributes, const std::string& key);
// True exactly for the text "true"; nothing when the key has no text.
std::optional<bool> getBoolValue(const std::vector<Attribute>& attributes, const std::string& key);

// Flattens `element` (or `receiver` when none is given) depth first, pre-order: each element's own
// attributes sorted by lower-cased key, then each child's whole subtree in document order. Keys that
// differ only in letter case keep their document order.
std::vector<Attribute> toAttributes(
    const platform::XMLElementModel& receiver, const std::optional<platform::XMLElementModel>& element = std::nullopt);

} // namespace VURIV
