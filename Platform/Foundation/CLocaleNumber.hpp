#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Numbers read and written the C library's way in the C locale, whatever locale the process runs
// under (the Qt application takes it from the environment, and a decimal comma would change what
// strtod and printf accept and write).

// strtod in the C locale: leading white space skipped, an optional sign, decimal or hexadecimal
// digits, "inf" and "nan". `end` (when given) receives the number of characters consumed (0 when
// none could be read).
double cLocaleStrtod(const std::string& text, std::size_t* end = nullptr);
// The whole text as one number by those rules; nothing for an empty text or characters left over.
std::optional<double> cLocaleDouble(const std::string& text);

} // namespace platform
