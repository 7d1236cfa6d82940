#pragma once

#include "Platform/Graphics/Color.hpp"

#include <mutex>
#include <vector>

namespace MUVUtils {

// Hands out colours one after another, back and forth through a list. Safe to share between
// threads: each call of next() gets its own step.
class IndexedColor {
public:
    // Keeps the colours followed by the same colours reversed, without repeating the last one:
    // [a, b, c] is handed out from [a, b, c, b, a].
    explicit IndexedColor(std::vector<platform::Color> colors);

    int index() const;
    std::vector<platform::Color> colors() const;

    // The colour after the current one, wrapping to the first after the last; MUVColor::misc(),
    // with an error entry, when there are no colours.
    platform::Color next();

private:
    mutable std::mutex m_mutex;
    int m_index = 0;
    std::vector<platform::Color> m_colors;
};

} // namespace MUVUtils
