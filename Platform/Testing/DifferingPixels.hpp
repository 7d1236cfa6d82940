#pragma once

#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <algorithm>
#include <cstdlib>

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

// The largest difference of one channel between two pictures' pixels; -1 when their sizes differ.
inline int largestChannelDifference(const qt::Bitmap& a, const qt::Bitmap& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return -1;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const std::uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                const int difference = static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff);
                largest = std::max(largest, std::abs(difference));
            }
        }
    }
    return largest;
}

} // namespace platform::test
