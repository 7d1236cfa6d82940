#pragma once

#include <string>

namespace MUVTime::detail {

// The shortest decimal text that reads back as the same double, written out in full ("120.0",
// "0.25") for everyday magnitudes and in exponent form only for very large or small ones.
std::string numberText(double value);

} // namespace MUVTime::detail
