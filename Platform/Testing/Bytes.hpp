#pragma once

#include "Platform/Foundation/Value.hpp"

#include <string_view>

namespace platform::test {

// The text's bytes as data.
inline Data bytes(std::string_view text)
{
    return Data(text.begin(), text.end());
}

} // namespace platform::test
