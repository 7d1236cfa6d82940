/*
 * Converts between byte counts and text. Formatting is handed to the platform formatter in its
 * file style. Parsing splits the text at blanks, reads the first field as a C-locale number and
 * the last field as a unit name, then multiplies by that unit's power-of-two size.
 */
#include "QRVKUtils/FileSystem/FileSystem.hpp"

#include "QRVKUtils/FileSystem/ByteCount.hpp"

#include "Platform/Foundation/ByteCountFormatter.hpp"

#include <locale.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace QRVKUtils::FileSystem {

std::optional<std::string> byteCountToString(std::int64_t byteCount)
{
    return platform::ByteCountFormatter::stringFromByteCount(byteCount, platform::ByteCountFormatter::CountStyle::file);
}

namespace {

    std::vector<std::string> splitAtBlanks(const std::string& text)
    {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            // Each single blank splits the text, so "1  KB" gives "1", "" and "KB". Text without a
            // blank is one field.
            auto blank = text.find(' ', start);
            if (blank == std::string::npos) {
                fields.push_back(text.substr(start));
                return fields;
            }
            fields.push_back(text.substr(start, blank - start));
            start = blank + 1;
        }
    }

    // The whole field as a C-locale floating-point number, nothing before or after it.
    std::optional<double> wholeNumber(const std::string& field)
    {
        // strtod would skip leading whitespace, so the check is made here to keep " 5" from being
        // accepted.
        if (field.empty() || std::isspace(static_cast<unsigned char>(field.front())))
            return std::nullopt;
        // The C locale makes "." the decimal separator whatever the process locale is.
        static locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
        char* end = nullptr;
        double value = ::strtod_l(field.c_str(), &end, cLocale);
        if (end != field.c_str() + field.size())
            return std::nullopt;
        return value;
    }

} // namespace

std::optional<std::uint64_t> stringToByteCount(const std::string& text)
{
    static const std::pair<const char*, ByteCount> units[] = {
        { "KB", ByteCount::kilobyte },
        { "MB", ByteCount::megabyte },
        { "GB", ByteCount::gigabyte },
        { "TB", ByteCount::terabyte },
    };
    auto fields = splitAtBlanks(text);
    // splitAtBlanks always returns at least one field, so front() and back() are valid. With a
    // single field such as "5", both name that field, and no unit matches.
    auto number = wholeNumber(fields.front());
    if (!number)
        return std::nullopt;
    std::string unitText = fields.back();
    for (auto& c : unitText)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& [name, unit] : units) {
        if (unitText != name)
            continue;
        // For example, "1.5 gb" is upper-cased to "GB" and gives 1.5 × 2^30 = 1610612736.
        double product = *number * static_cast<double>(rawValue(unit));
        // A count that is not a number, negative beyond a fraction or too large has no 64-bit
        // value: nothing, rather than an undefined conversion.
        if (std::isnan(product) || product <= -1.0 || product >= 18446744073709551616.0)
            return std::nullopt;
        // Products between -1 and 1 become 0. For example, "-0.0005 KB" gives -0.512, which
        // becomes 0.
        return product < 1.0 ? 0 : static_cast<std::uint64_t>(product);
    }
    return std::nullopt;
}

} // namespace QRVKUtils::FileSystem
