#pragma once

namespace platform {

// Where an image sits in a frame larger than it, with the platform's raw values.
enum class ImageAlignment {
    alignCenter = 0,
    alignTop = 1,
    alignTopLeft = 2,
    alignTopRight = 3,
    alignLeft = 4,
    alignBottom = 5,
    alignBottomLeft = 6,
    alignBottomRight = 7,
    alignRight = 8,
};

} // namespace platform
