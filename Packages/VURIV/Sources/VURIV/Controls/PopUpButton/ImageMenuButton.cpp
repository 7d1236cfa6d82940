/*
 * Turns the pop-up menu button into an image-only button: each constructor path removes the text
 * and chevron layers from the layer tree. Each frame size change resizes the image first.
 */
#include "VURIV/Controls/PopUpButton/ImageMenuButton.hpp"

namespace VURIV {

using namespace platform;

ImageMenuButton::ImageMenuButton()
    : ImageMenuButton(Rect())
{
}

ImageMenuButton::ImageMenuButton(const Rect& frame)
    : PopUpMenuButton(frame)
{
    hideTextAndIndicator();
}

ImageMenuButton::ImageMenuButton(MUVUtils::ButtonImageState imageState)
    : PopUpMenuButton(std::move(imageState))
{
    hideTextAndIndicator();
}

ImageMenuButton::ImageMenuButton(const Coder& coder)
    : PopUpMenuButton(coder)
{
    hideTextAndIndicator();
}

void ImageMenuButton::hideTextAndIndicator()
{
    textLayer()->removeFromSuperlayer();
    stateDisclosureLayer()->removeFromSuperlayer();
}

void ImageMenuButton::setFrameSize(const Size& size)
{
    // The image takes the full new size before the base lays the button out.
    setImageSize(size);
    PopUpMenuButton::setFrameSize(size);
}

} // namespace VURIV
