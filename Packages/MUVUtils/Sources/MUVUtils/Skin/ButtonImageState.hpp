#pragma once

#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/ControlStateValue.hpp"
#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Graphics/Image.hpp"

#include <memory>
#include <optional>

namespace MUVUtils {

// The images a layer-drawn button shows by control state: `image` for off and mixed,
// `alternateImage` (when set) for on, and an untinted `baseImage` that a tint starts from again.
// A value: copies share the image objects.
class ButtonImageState {
public:
    using ImagePtr = std::shared_ptr<platform::Image>;

    // Without a size the images are kept as given and the base image is a copy of `image`. With a
    // size, the image, the base image and the alternate image are separate redraws at that size.
    ButtonImageState(
        ImagePtr image = nullptr, ImagePtr alternateImage = nullptr, std::optional<platform::Size> size = std::nullopt);

    const ImagePtr& image() const { return m_image; }
    void setImage(ImagePtr image) { m_image = std::move(image); }
    const ImagePtr& alternateImage() const { return m_alternateImage; }
    void setAlternateImage(ImagePtr image) { m_alternateImage = std::move(image); }
    const ImagePtr& baseImage() const { return m_baseImage; }
    const std::optional<platform::Color>& color() const { return m_color; }

    // The image of a state: the alternate image when on and set, else the image.
    ImagePtr operator[](platform::ControlStateValue state) const;
    // Writes the image of a state: on writes the alternate image, the other states the image and
    // a fresh base copy of it.
    void set(platform::ControlStateValue state, ImagePtr image);

    // Records the colour and tints the state's image with it (the already shown image, so tints
    // add up); no colour restores the base image.
    void setColor(platform::ControlStateValue state, std::optional<platform::Color> color);

private:
    ImagePtr m_image;
    ImagePtr m_alternateImage;
    ImagePtr m_baseImage;
    std::optional<platform::Color> m_color;
};

} // namespace MUVUtils
