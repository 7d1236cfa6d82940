#pragma once

#include <string>

namespace platform {

// A double as the platform prints it in descriptions and log lines: the shortest digits that read
// back, in decimal form ("300.0", "0.1") from 0.0001 up to 2^53, in exponent form ("1e-05", "1e+16")
// beyond; "nan", "inf" and "-inf" for the special values. Independent of the process locale.
std::string doubleDescription(double value);

} // namespace platform
