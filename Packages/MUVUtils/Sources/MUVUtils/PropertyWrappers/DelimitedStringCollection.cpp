#include "MUVUtils/PropertyWrappers/DelimitedStringCollection.hpp"

#include <unicode/unistr.h>

#include <algorithm>

namespace MUVUtils {

namespace {

    bool isBlank(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    std::string trimmed(const std::string& text)
    {
        auto begin = std::find_if_not(text.begin(), text.end(), isBlank);
        auto end = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
        return begin < end ? std::string(begin, end) : std::string();
    }

    // The elements between the delimiters, trimmed, without empty ones and without repeats (a
    // repeated element stays at its first place).
    std::vector<std::string> splitDelimited(const std::string& text, const std::string& delimiter)
    {
        std::vector<std::string> elements;
        if (delimiter.empty())
            return elements;
        std::string::size_type start = 0;
        for (;;) {
            const auto found = text.find(delimiter, start);
            std::string element
                = trimmed(text.substr(start, found == std::string::npos ? std::string::npos : found - start));
            if (!element.empty() && std::find(elements.begin(), elements.end(), element) == elements.end())
                elements.push_back(std::move(element));
            if (found == std::string::npos)
                break;
            start = found + delimiter.size();
        }
        return elements;
    }

    std::string joined(const std::vector<std::string>& value, const std::string& delimiter)
    {
        std::string text;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0)
                text += delimiter;
            text += value[i];
        }
        return text;
    }

} // namespace

DelimitedStringCollection::DelimitedStringCollection(std::vector<std::string> value)
{
    setValue(std::move(value));
}

DelimitedStringCollection::DelimitedStringCollection(const std::string& stringValue)
{
    setStringValue(stringValue);
}

void DelimitedStringCollection::setValue(std::vector<std::string> value)
{
    m_stringValue = joined(value, m_delimiter);
    m_value = std::move(value);
}

void DelimitedStringCollection::setStringValue(std::string stringValue)
{
    // The elements split at the delimiter without its blanks, so "a,b" reads as two as well.
    m_value = splitDelimited(stringValue, trimmed(m_delimiter));
    m_stringValue = std::move(stringValue);
}

bool DelimitedStringCollection::contains(const std::string& text) const
{
    // Case folding through ICU, so that letters beyond ASCII compare without regard to case too.
    icu::UnicodeString haystack = icu::UnicodeString::fromUTF8(m_stringValue);
    icu::UnicodeString needle = icu::UnicodeString::fromUTF8(text);
    haystack.foldCase();
    needle.foldCase();
    return haystack.indexOf(needle) >= 0;
}

std::ostream& operator<<(std::ostream& out, const DelimitedStringCollection& collection)
{
    return out << collection.description();
}

} // namespace MUVUtils
