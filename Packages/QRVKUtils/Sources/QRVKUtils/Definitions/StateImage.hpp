#pragma once

#include "Platform/Graphics/ControlStateValue.hpp"

#include <memory>

namespace platform {
class Image;
}

namespace QRVKUtils {

// The pair of images a two-state control shows: `alternateImage` when on, `image` otherwise
// (off and mixed).
struct StateImage {
    std::shared_ptr<platform::Image> image;
    std::shared_ptr<platform::Image> alternateImage;

    // The slot for `state`, to read or to store into.
    std::shared_ptr<platform::Image>& operator[](platform::ControlStateValue state)
    {
        return state == platform::ControlStateValue::on ? alternateImage : image;
    }
    const std::shared_ptr<platform::Image>& operator[](platform::ControlStateValue state) const
    {
        return state == platform::ControlStateValue::on ? alternateImage : image;
    }
};

} // namespace QRVKUtils
