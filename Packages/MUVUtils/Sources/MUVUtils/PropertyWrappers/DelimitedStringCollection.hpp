#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace MUVUtils {

// A list of texts kept in step with its text form, the texts joined by ", ". Reading the text
// form back trims each element and drops empty and repeated ones; the text itself is kept as
// given. Two collections are equal when their lists are.
class DelimitedStringCollection {
public:
    DelimitedStringCollection() = default;
    explicit DelimitedStringCollection(std::vector<std::string> value);
    explicit DelimitedStringCollection(const std::string& stringValue);

    const std::string& delimiter() const { return m_delimiter; }
    const std::vector<std::string>& value() const { return m_value; }
    void setValue(std::vector<std::string> value);
    const std::string& stringValue() const { return m_stringValue; }
    void setStringValue(std::string stringValue);

    // Whether the text occurs anywhere in the text form, ignoring case (a substring search).
    bool contains(const std::string& text) const;

    std::string description() const { return m_stringValue; }
    bool operator==(const DelimitedStringCollection& other) const { return m_value == other.m_value; }

private:
    std::string m_delimiter = ", ";
    std::vector<std::string> m_value;
    std::string m_stringValue;
};

std::ostream& operator<<(std::ostream& out, const DelimitedStringCollection& collection);

} // namespace MUVUtils

template <> struct std::hash<MUVUtils::DelimitedStringCollection> {
    std::size_t operator()(const MUVUtils::DelimitedStringCollection& collection) const
    {
        std::size_t seed = collection.value().size();
        for (const auto& text : collection.value())
            seed ^= std::hash<std::string> {}(text) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};
