/*
 * Maps each TimeDomain to its stored raw text through a table indexed by the enum value, and maps
 * text back by an exact match.
 */
#include "QRVKTime/TimeDomain.hpp"

namespace QRVKTime {

namespace {

    struct DomainRow {
        TimeDomain value;
        std::string_view rawValue;
    };
    // The rows must stay in the enum's order, because rawValue indexes this table by the enum
    // value.
    constexpr std::array<DomainRow, 3> kDomains { {
        { TimeDomain::realTime, "Time" },
        { TimeDomain::timecode, "Timecode" },
        { TimeDomain::musical, "Bars" },
    } };

} // namespace

std::string rawValue(TimeDomain domain)
{
    return std::string(kDomains[static_cast<std::size_t>(domain)].rawValue);
}

std::optional<TimeDomain> timeDomainFromRawValue(std::string_view text)
{
    for (const auto& row : kDomains)
        if (row.rawValue == text)
            return row.value;
    return std::nullopt;
}

} // namespace QRVKTime
