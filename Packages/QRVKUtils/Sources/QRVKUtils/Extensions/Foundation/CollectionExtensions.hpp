#pragma once

#include "Platform/Foundation/TextOperations.hpp"

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// Small helpers on flags, collections, sequences and arrays. Pure functions of their arguments.
namespace QRVKUtils {

// "true" or "false".
inline std::string string(bool value)
{
    return value ? "true" : "false";
}

template <std::ranges::sized_range Collection> bool isNotEmpty(const Collection& collection)
{
    return std::ranges::size(collection) > 0;
}

// "" for exactly one element, "s" otherwise (none included).
template <std::ranges::sized_range Collection> std::string pluralString(const Collection& collection)
{
    return std::ranges::size(collection) == 1 ? "" : "s";
}

// How often each distinct element occurs.
template <std::ranges::input_range Sequence> auto elementQuantity(const Sequence& sequence)
{
    std::unordered_map<std::ranges::range_value_t<Sequence>, int> counts;
    for (const auto& element : sequence)
        ++counts[element];
    return counts;
}

// `count` zeros; a negative count gives an empty collection.
template <typename Collection> Collection zeros(std::ptrdiff_t count)
{
    Collection collection;
    for (std::ptrdiff_t index = 0; index < count; ++index)
        collection.push_back(0);
    return collection;
}

// Moves the first element equal to `element` to index `to`: it is removed, then inserted at `to`
// of the shortened array. Nothing happens when no element is equal, when it is already there, or
// when `to` is not an index of the array (the array is never corrupted).
template <typename T> void move(std::vector<T>& array, const T& element, std::ptrdiff_t to)
{
    auto found = std::find(array.begin(), array.end(), element);
    if (found == array.end())
        return;
    auto from = found - array.begin();
    if (from == to || to < 0 || to >= static_cast<std::ptrdiff_t>(array.size()))
        return;
    if (from < to)
        std::rotate(found, found + 1, array.begin() + to + 1);
    else
        std::rotate(array.begin() + to, found, found + 1);
}

template <typename T> void bringToFront(std::vector<T>& array, const T& item)
{
    move(array, item, 0);
}

template <typename T> void sendToBack(std::vector<T>& array, const T& item)
{
    move(array, item, static_cast<std::ptrdiff_t>(array.size()) - 1);
}

namespace detail {

    // The shortest text that reads back as the same value, "1.0" for whole numbers.
    template <std::floating_point Float> std::string floatText(Float value)
    {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        std::string text(buffer, result.ptr);
        if (text.find_first_of(".ena") == std::string::npos)
            text += ".0";
        return text;
    }

    template <typename Element> std::string elementText(const Element& element)
    {
        if constexpr (std::floating_point<Element>)
            return floatText(element);
        else if constexpr (std::integral<Element>)
            return std::to_string(element);
        else
            return std::string(std::string_view(element));
    }

    template <std::integral Integer> std::optional<Integer> parseInteger(std::string_view text)
    {
        // An optional sign, then ASCII digits only. from_chars takes no "+" and no "-" for
        // unsigned types, so both are handled here.
        bool negative = false;
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            negative = text.front() == '-';
            text.remove_prefix(1);
        }
        if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        if constexpr (std::is_signed_v<Integer>) {
            std::string signedText = (negative ? "-" : "") + std::string(text);
            Integer value {};
            auto result = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
            if (result.ec != std::errc() || result.ptr != signedText.data() + signedText.size())
                return std::nullopt;
            return value;
        } else {
            Integer value {};
            auto result = std::from_chars(text.data(), text.data() + text.size(), value);
            if (result.ec != std::errc() || result.ptr != text.data() + text.size())
                return std::nullopt;
            if (negative && value != 0)
                return std::nullopt;
            return value;
        }
    }

    template <typename Sequence, typename Parse> auto compactMap(const Sequence& texts, Parse&& parse)
    {
        using Value = typename std::invoke_result_t<Parse, std::string_view>::value_type;
        std::vector<Value> values;
        for (const auto& element : texts) {
            auto trimmed = platform::trimmingWhitespacesAndNewlines(std::string_view(element));
            if (trimmed.empty())
                continue;
            if (auto value = parse(std::string_view(trimmed)))
                values.push_back(*value);
        }
        return values;
    }

} // namespace detail

// The elements' texts joined by `delimiter`: texts as they are, integers in decimal, floating-point
// numbers in their shortest form ("1.0", "2.5").
template <std::ranges::input_range Sequence>
std::string delimitedString(const Sequence& sequence, std::string_view delimiter)
{
    std::string result;
    bool first = true;
    for (const auto& element : sequence) {
        if (!first)
            result += delimiter;
        first = false;
        result += detail::elementText(element);
    }
    return result;
}

// Whether some element equals `text` when case is ignored.
template <std::ranges::input_range Sequence>
bool containsCaseInsensitive(const Sequence& sequence, std::string_view text)
{
    for (const auto& element : sequence) {
        if (platform::caseInsensitiveCompare(std::string_view(element), text) == 0)
            return true;
    }
    return false;
}

// The elements that read as numbers, trimmed, in order; the others are dropped silently.
template <std::ranges::input_range Sequence> std::vector<std::int64_t> compactMapInt(const Sequence& texts)
{
    return detail::compactMap(texts, detail::parseInteger<std::int64_t>);
}

template <std::ranges::input_range Sequence> std::vector<std::uint32_t> compactMapUInt32(const Sequence& texts)
{
    return detail::compactMap(texts, detail::parseInteger<std::uint32_t>);
}

template <std::ranges::input_range Sequence> std::vector<double> compactMapDouble(const Sequence& texts)
{
    return detail::compactMap(texts, platform::parseDouble);
}

} // namespace QRVKUtils
