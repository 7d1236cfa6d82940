#pragma once

#include "Platform/Graphics/ControlStateValue.hpp"
#include "Platform/Graphics/Image.hpp"

#include <memory>

namespace QRVKUtils {

// A pair of images chosen by control state: the alternate image for on, the image otherwise.
struct StateImage {
    std::shared_ptr<platform::Image> image;
    std::shared_ptr<platform::Image> alternateImage;

    const std::shared_ptr<platform::Image>& operator[](platform::ControlStateValue state) const
    {
        return state == platform::ControlStateValue::on ? alternateImage : image;
    }
    std::shared_ptr<platform::Image>& operator[](platform::ControlStateValue state)
    {
        return state == platform::ControlStateValue::on ? alternateImage : image;
    }
};

} // namespace QRVKUtils
