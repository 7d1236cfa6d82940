#include "Platform/Foundation/CLocaleNumber.hpp"

#include <cstdlib>
#include <locale.h>

namespace platform {

namespace {

    locale_t cLocale()
    {
        // Made once and never freed: the C locale object lives as long as the process.
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return locale;
    }

} // namespace

double cLocaleStrtod(const std::string& text, std::size_t* end)
{
    char* stop = nullptr;
    const double value = strtod_l(text.c_str(), &stop, cLocale());
    if (end)
        *end = std::size_t(stop - text.c_str());
    return value;
}

std::optional<double> cLocaleDouble(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    std::size_t end = 0;
    const double value = cLocaleStrtod(text, &end);
    if (end != text.size())
        return std::nullopt;
    return value;
}

} // namespace platform
