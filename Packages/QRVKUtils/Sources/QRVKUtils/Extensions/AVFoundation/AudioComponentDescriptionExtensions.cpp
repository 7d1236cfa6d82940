/*
 * Writes an audio component's three identifying codes as one hexadecimal text and reads such a
 * text back. The reader picks out a candidate word, lower-cases it, strips the prefix and splits
 * the 24 digits into three eight-digit numbers.
 */
#include "QRVKUtils/Extensions/AVFoundation/AudioComponentDescriptionExtensions.hpp"

#include <cstdio>
#include <vector>

namespace QRVKUtils {

std::string uid(const platform::AudioComponentDescription& description)
{
    char text[3 * 8 + 1];
    std::snprintf(text, sizeof text, "%02x%02x%02x", description.componentType, description.componentSubType,
        description.componentManufacturer);
    return text;
}

namespace {

    // An unsigned 32-bit hexadecimal number with an optional sign; "-0" is zero, any other
    // negative number does not fit.
    std::optional<std::uint32_t> hexNumber(std::string_view text)
    {
        bool negative = false;
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            negative = text.front() == '-';
            text.remove_prefix(1);
        }
        if (text.empty())
            return std::nullopt;
        std::uint64_t value = 0;
        for (char c : text) {
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + std::uint64_t(digit);
        }
        // At most eight digits reach the sum, so 64 bits cannot overflow before this test.
        if (value > 0xffffffffu || (negative && value != 0))
            return std::nullopt;
        return static_cast<std::uint32_t>(value);
    }

} // namespace

std::optional<platform::AudioComponentDescription> audioComponentDescription(std::string_view uid)
{
    std::string text(uid);
    // Words are searched only in a text with a blank. If no word starts with "0x", the whole text
    // goes on and must still be 24 digits.
    if (text.find(' ') != std::string::npos) {
        std::size_t start = 0;
        while (start <= text.size()) {
            auto end = text.find(' ', start);
            auto word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (word.rfind("0x", 0) == 0) {
                text = word;
                break;
            }
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    // This comes after the word search. A lone "0X…" text still reads, but among several words
    // only a lower-case "0x" is picked out.
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (text.rfind("0x", 0) == 0)
        text.erase(0, 2);
    if (text.size() != 24)
        return std::nullopt;
    std::vector<std::uint32_t> numbers;
    // A chunk that does not read is skipped, so fewer than three numbers means the text is
    // refused.
    for (std::size_t i = 0; i < 3; ++i)
        if (auto number = hexNumber(std::string_view(text).substr(i * 8, 8)))
            numbers.push_back(*number);
    if (numbers.size() != 3)
        return std::nullopt;
    // The order follows the uid text: type, subtype, manufacturer. The two flag fields are zero.
    return platform::AudioComponentDescription { numbers[0], numbers[1], numbers[2], 0, 0 };
}

} // namespace QRVKUtils
