#pragma once

#include <string_view>

namespace platform {

// Orders of two texts, as the platform's comparisons give them: negative, zero or positive.
enum class ComparisonResult { orderedAscending = -1, orderedSame = 0, orderedDescending = 1 };

// Collation of names, kept in a namespace of its own beside the general text operations.
namespace collation {

    // The order file browsers use for names: letter case and width ignored, runs of digits compared
    // by value ("track 2" before "track 10"). ICU collation in the current locale.
    ComparisonResult localizedStandardCompare(std::string_view a, std::string_view b);
    // Letter case ignored, digits compared as characters ("track 10" before "track 2").
    ComparisonResult localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);

} // namespace collation

} // namespace platform
