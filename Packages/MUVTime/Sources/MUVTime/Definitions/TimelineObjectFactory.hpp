#pragma once

#include <string>

namespace MUVTime {

struct TimelineObjectFactory {
    // "<prefix>_" and a new ten-character random identifier on every call.
    static std::string create(const std::string& prefix);
};

} // namespace MUVTime
