/*
 * Maps a text typed in trigger mode to its action and trims Unicode white space from both ends of
 * trigger text. triggerAction is a linear, byte-exact search over eight key texts that falls back
 * to createTrigger. The trim walks UTF-8 code points with ICU and returns a new string.
 */
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/TriggerKeys.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <utility>

namespace MUVFCPXWorkflowExtensionUI {

TriggerAction triggerAction(std::string_view text)
{
    // Two keys share replace. Because the comparison is exact, neither case folding nor trimming
    // applies, so "I", "io", "  " and "" all fall through.
    static constexpr std::array<std::pair<std::string_view, TriggerAction>, 8> table { {
        { " ", TriggerAction::togglePlay },
        { ",", TriggerAction::stepBack },
        { ".", TriggerAction::stepForward },
        { "/", TriggerAction::replace },
        { "\u00AE", TriggerAction::replace },
        { "i", TriggerAction::inPoint },
        { "o", TriggerAction::outPoint },
        { "\u2248", TriggerAction::clearSelection },
    } };
    for (const auto& [key, action] : table) {
        if (text == key)
            return action;
    }
    return TriggerAction::createTrigger;
}

std::string trimmingBlanksAndLineBreaks(std::string_view text)
{
    // Walks code points with ICU; an invalid sequence counts as a character that is kept.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    // Decodes one code point at offset and sets next just past it. U8_NEXT gives a negative c for
    // an invalid sequence, and such a sequence counts as not blank.
    auto isSpaceAt = [&](std::int32_t offset, std::int32_t& next) {
        UChar32 c;
        next = offset;
        U8_NEXT(bytes, next, length, c);
        return c >= 0 && u_isUWhiteSpace(c);
    };
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next;
        if (!isSpaceAt(start, next))
            break;
        start = next;
    }
    std::int32_t end = start;
    std::int32_t offset = start;
    // end moves past every non-blank code point, so after the loop it marks the end of the last
    // one kept. For " \xff ", start becomes 1 and end becomes 2, giving "\xff". Blank-only text
    // leaves end equal to start, which gives an empty result.
    while (offset < length) {
        std::int32_t next;
        bool space = isSpaceAt(offset, next);
        if (!space)
            end = next;
        offset = next;
    }
    return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

} // namespace MUVFCPXWorkflowExtensionUI
