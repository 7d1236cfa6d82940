/*
 * Keeps a list of texts and its delimited text form in step. Setting the list joins it with the
 * delimiter, and setting the text splits it back into a list. contains() searches the text form.
 * Each setter fills both members, and each constructor goes through a setter, so the delimiter
 * must already hold its default before either body runs.
 */
#include "MUVUtils/PropertyWrappers/DelimitedStringCollection.hpp"

#include "QRVKUtils/Extensions/Foundation/StringExtensions.hpp"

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
        // base() turns the reverse hit into one past the last non-blank, so " , " trims to ",".
        auto end = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
        // For all-blank text, begin lands at the end and end at the start, so this test returns
        // the empty text instead of building from a crossed range.
        return begin < end ? std::string(begin, end) : std::string();
    }

    std::string joined(const std::vector<std::string>& value, const std::string& delimiter)
    {
        std::string text;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // The delimiter goes only between elements: [] gives the empty text, ["a"] gives "a",
            // and ["a", "b"] gives "a, b".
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
    // The list is joined before the move, because after the move the vector would be moved-from.
    m_stringValue = joined(value, m_delimiter);
    m_value = std::move(value);
}

void DelimitedStringCollection::setStringValue(std::string stringValue)
{
    // The elements split at the delimiter without its blanks, so "a,b" reads as two as well.
    m_value = QRVKUtils::splitDelimited(stringValue, trimmed(m_delimiter), false, false);
    // The text is moved in only after it has been split, since the split reads it.
    m_stringValue = std::move(stringValue);
}

bool DelimitedStringCollection::contains(const std::string& text) const
{
    // Case folding through ICU, so that letters beyond ASCII compare without regard to case too.
    icu::UnicodeString haystack = icu::UnicodeString::fromUTF8(m_stringValue);
    icu::UnicodeString needle = icu::UnicodeString::fromUTF8(text);
    haystack.foldCase();
    needle.foldCase();
    // The search runs over the joined text, so a match may span elements: ["Rock", "Pop"] folds to
    // "rock, pop" and contains "k, p".
    return haystack.indexOf(needle) >= 0;
}

std::ostream& operator<<(std::ostream& out, const DelimitedStringCollection& collection)
{
    return out << collection.description();
}

} // namespace MUVUtils
