#pragma once

#include "Platform/Foundation/Error.hpp"

#include <cstddef>
#include <string>

namespace platform::detail {

// What one property list from outside may cost to read (PropertyList::ReadBudget::forInput; lists read
// against one budget share it). Both readers walk the list with a stack of their own, so nesting costs
// heap, never the thread's stack, and stops at `maximumDepth`.
struct PropertyListLimits {
    // Arrays and dictionaries nested in one another, the outermost counted: both writers refuse to
    // write more and both readers to read more, so that whatever is written is read.
    static constexpr int maximumDepth = 512;
    // Objects decoded, counting each reference to a shared object again: a small binary list that
    // refers to one array many times cannot make the reader build an enormous tree.
    static constexpr std::size_t maximumObjects = 1u << 18;
    // Bytes of text and data decoded, in the same way, beyond the input's own size.
    static constexpr std::size_t extraExpandedBytes = 16u << 20;
    static constexpr std::size_t expandedBytesPerInputByte = 8;
};

// Dates that the format's other readers can show, in seconds since 2001-01-01: the years 1 to 9999.
// NaN and the infinities are outside.
constexpr double firstSecondOfYearOne = -63113904000.0;
constexpr double firstSecondOfYear10000 = 252423993600.0;
constexpr bool isDateInRange(double seconds)
{
    return seconds >= firstSecondOfYearOne && seconds < firstSecondOfYear10000;
}

inline Error propertyListFormatError()
{
    return Error::withDescription(
        NSCocoaErrorDomain, 3840, "The data couldn’t be read because it isn’t in the correct format.");
}

// The same, saying why: `reason` is a sentence of its own (an XML reader's refusal), also kept apart
// as the debug description.
inline Error propertyListFormatError(const std::string& reason)
{
    return Error(NSCocoaErrorDomain, 3840,
        { { NSLocalizedDescriptionKey, "The data couldn’t be read because it isn’t in the correct format. " + reason },
            { "NSDebugDescription", reason } });
}

inline Error propertyListDateRangeError()
{
    return Error::withDescription(NSCocoaErrorDomain, 3840,
        "The data couldn’t be read because it holds a date that is not a time in the years 1 to 9999.");
}

inline Error propertyListWriteError(const std::string& reason)
{
    return Error::withDescription(NSCocoaErrorDomain, 3851, "Property list invalid for format: " + reason);
}

} // namespace platform::detail
