/*
 * Turns identifiers into display titles. Dash-separated names become words joined by spaces, each
 * with its first character upper-cased. Camel-case names are split before every character whose
 * upper-case form equals itself. Both work on grapheme clusters from an ICU character break
 * iterator, so a first letter carrying combining marks is upper-cased as one unit.
 */
#include "VURIV/Windows/Attributes/AttributeTitles.hpp"

#include "Platform/Foundation/TextOperations.hpp"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

namespace VURIV {

namespace {

    // The text's extended grapheme clusters, in order.
    std::vector<std::string> characters(const std::string& text)
    {
        std::vector<std::string> out;
        const auto unicode = icu::UnicodeString::fromUTF8(text);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> iterator(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        // If ICU cannot make the iterator, each byte becomes its own piece, so multibyte letters
        // are split.
        if (U_FAILURE(status) || !iterator) {
            for (char byte : text)
                out.emplace_back(1, byte);
            return out;
        }
        iterator->setText(unicode);
        // Each pair of neighbouring boundaries bounds one cluster. Empty text gives DONE straight
        // after the first boundary, and so no pieces.
        for (std::int32_t start = iterator->first(), end = iterator->next(); end != icu::BreakIterator::DONE;
             start = end, end = iterator->next()) {
            std::string piece;
            unicode.tempSubStringBetween(start, end).toUTF8String(piece);
            out.push_back(std::move(piece));
        }
        return out;
    }

    std::string capitalizedFirst(const std::string& text)
    {
        auto pieces = characters(text);
        // Text with no clusters is returned as it is.
        if (pieces.empty())
            return text;
        std::string out = platform::uppercased(pieces.front());
        for (std::size_t index = 1; index < pieces.size(); ++index)
            out += pieces[index];
        return out;
    }

} // namespace

std::string titleFromDashes(const std::string& name)
{
    std::string out;
    std::size_t start = 0;
    // The "<=" lets the piece after a final dash be read. Empty pieces from leading, trailing or
    // doubled dashes are skipped: "--foo--bar-" gives "Foo Bar".
    while (start <= name.size()) {
        const auto dash = name.find('-', start);
        const auto piece = name.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
        if (!piece.empty()) {
            if (!out.empty())
                out += ' ';
            out += capitalizedFirst(piece);
        }
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    return out;
}

std::optional<std::string> titleFromCamelCase(const std::string& name)
{
    std::string spaced;
    for (const auto& character : characters(name)) {
        // Anything that upper-casing leaves unchanged gets a space before it, including digits and
        // every letter of a capital run: "fontSize2" gives "Font Size 2", and "URL" gives "U R L".
        if (platform::uppercased(character) == character)
            spaced += ' ';
        spaced += character;
    }
    const auto trimmed = platform::trimmingWhitespacesAndNewlines(spaced);
    // A name that is empty or only white space gives no title.
    if (trimmed.empty())
        return std::nullopt;
    return capitalizedFirst(trimmed);
}

} // namespace VURIV
