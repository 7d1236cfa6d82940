/*
 * Builds and updates a button's per-state images. The constructor can redraw them at a size, set()
 * swaps one state's image, and setColor() either tints the shown image or puts the untinted base
 * back.
 */
#include "MUVUtils/Skin/ButtonImageState.hpp"

#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

namespace MUVUtils {

using platform::ControlStateValue;

namespace {

    ButtonImageState::ImagePtr copyOf(const ButtonImageState::ImagePtr& image)
    {
        // Null stays null, so a button without an image also gets no base.
        return image ? image->copy() : nullptr;
    }

    ButtonImageState::ImagePtr redrawn(const ButtonImageState::ImagePtr& image, platform::Size size)
    {
        return image ? QRVKUtils::copy(*image, size) : nullptr;
    }

} // namespace

ButtonImageState::ButtonImageState(ImagePtr image, ImagePtr alternateImage, std::optional<platform::Size> size)
{
    if (!size) {
        m_image = std::move(image);
        m_alternateImage = std::move(alternateImage);
        m_baseImage = copyOf(m_image);
        return;
    }
    m_image = redrawn(image, *size);
    // The base is redrawn a second time, so it is a separate object from m_image.
    m_baseImage = redrawn(image, *size);
    m_alternateImage = redrawn(alternateImage, *size);
}

ButtonImageState::ImagePtr ButtonImageState::operator[](ControlStateValue state) const
{
    // Off, mixed, and on without an alternate image all show the regular image.
    if (state == ControlStateValue::on && m_alternateImage)
        return m_alternateImage;
    return m_image;
}

void ButtonImageState::set(ControlStateValue state, ImagePtr image)
{
    if (state == ControlStateValue::on) {
        m_alternateImage = std::move(image);
        return;
    }
    m_image = std::move(image);
    // An on-state write leaves the base alone, so the base always derives from the regular image.
    m_baseImage = copyOf(m_image);
}

void ButtonImageState::setColor(ControlStateValue state, std::optional<platform::Color> color)
{
    m_color = color;
    ImagePtr& field = state == ControlStateValue::on ? m_alternateImage : m_image;
    // A state without an image stays without one, though m_color has already been recorded above.
    if (!field)
        return;
    // With no colour, either state receives m_baseImage, which comes from the regular image, so an
    // on-state reset puts that image in place of the alternate.
    field = color ? QRVKUtils::tinted(*field, *color) : m_baseImage;
}

} // namespace MUVUtils
