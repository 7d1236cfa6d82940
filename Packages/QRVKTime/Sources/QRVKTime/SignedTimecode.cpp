/*
 * Prefixes the timecode's text with "-" for a minus sign, unless its frame count is zero.
 */
#include "QRVKTime/SignedTimecode.hpp"

namespace QRVKTime {

std::string SignedTimecode::stringValue() const
{
    auto text = timecode.stringValue();
    if (sign == Sign::minus && !timecode.frameCount().isZero())
        return "-" + text;
    return text;
}

} // namespace QRVKTime
