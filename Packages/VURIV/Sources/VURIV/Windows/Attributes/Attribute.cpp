/*
 * Turns an XML element tree into a flat list of attributes, and reads typed values back from such
 * a list. toAttributes starts the recursive walk in appendAttributes. The typed getters all go
 * through getStringValue and then parse the text it finds.
 */
#include "VURIV/Windows/Attributes/Attribute.hpp"

#include "Platform/Foundation/SignedDecimal.hpp"
#include "Platform/Foundation/TextOperations.hpp"
#include "Platform/Foundation/XMLElementModel.hpp"

#include <algorithm>

namespace VURIV {

namespace {

    void appendAttributes(const platform::XMLElementModel& element, std::vector<Attribute>& out)
    {
        struct Pair {
            std::string sortKey;
            std::string key;
            std::string value;
        };
        std::vector<Pair> pairs;
        // Each key gets a sort key that is lower-cased and then canonically composed, so a
        // composed and a decomposed accent sort alike.
        for (auto& [key, value] : element.attributes())
            pairs.push_back({ platform::canonicallyComposed(platform::lowercased(key)), key, value });
        // Composed forms compare by code point when their UTF-8 bytes compare.
        std::stable_sort(
            pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.sortKey < b.sortKey; });
        const std::string name = element.name();
        for (auto& pair : pairs)
            out.emplace_back(name, pair.key, std::any(pair.value));
        // Children come after the element's own attributes, each child's whole subtree in turn.
        // How deep the recursion goes follows how deep the tree is.
        for (const auto& child : element.children())
            appendAttributes(child, out);
    }

} // namespace

std::optional<std::string> getStringValue(const std::vector<Attribute>& attributes, const std::string& key)
{
    const auto found = std::find_if(attributes.begin(), attributes.end(),
        [&](const Attribute& attribute) { return platform::canonicallyEquivalent(attribute.key, key); });
    if (found == attributes.end())
        return std::nullopt;
    // The pointer form of any_cast gives null for a value that is not a std::string, so such an
    // attribute answers nothing instead of throwing.
    if (const auto* text = std::any_cast<std::string>(&found->value))
        return *text;
    return std::nullopt;
}

std::optional<double> getDoubleValue(const std::vector<Attribute>& attributes, const std::string& key)
{
    const auto text = getStringValue(attributes, key);
    if (!text)
        return std::nullopt;
    return platform::parseDouble(*text);
}

std::optional<std::int64_t> getIntValue(const std::vector<Attribute>& attributes, const std::string& key)
{
    const auto text = getStringValue(attributes, key);
    if (!text)
        return std::nullopt;
    return platform::parseSignedDecimal<std::int64_t>(*text);
}

std::optional<bool> getBoolValue(const std::vector<Attribute>& attributes, const std::string& key)
{
    const auto text = getStringValue(attributes, key);
    if (!text)
        return std::nullopt;
    return *text == "true";
}

std::vector<Attribute> toAttributes(
    const platform::XMLElementModel& receiver, const std::optional<platform::XMLElementModel>& element)
{
    std::vector<Attribute> out;
    // An element that is passed in takes precedence; the receiver is used only without one.
    appendAttributes(element ? *element : receiver, out);
    return out;
}

} // namespace VURIV
