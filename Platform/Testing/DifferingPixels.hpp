#pragma once

#include "Platform/Qt/Graphics/Bitmap.hpp"

namespace platform::test {

// How many pixels two pictures differ in, exactly; -1 when their sizes differ.
inline int differingPixels(const qt::Bitmap& a, const qt::Bitmap& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

} // namespace platform::test
