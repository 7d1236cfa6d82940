/*
 * Builds, decodes and draws a view that shows one image. The shown image is kept in the control's
 * cell, and the scaling mode picks the rectangle inside the bounds it is drawn into. Each setter
 * marks the view for redisplay.
 */
#include "Platform/AppKit/ImageView.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/Graphics/Image.hpp"

namespace platform {

ImageView::ImageView()
    : ImageView(Rect {})
{
}

ImageView::ImageView(const Rect& frame)
    : Control(frame)
{
}

ImageView::ImageView(const Coder& coder)
    : Control(coder)
{
    // An absent key keeps the default proportional scale-down. Raw values must lie from 0 to 3, so
    // 4 or -1 goes to coder.fail.
    if (auto raw = coder.decodeInteger("imageScaling")) {
        if (*raw < 0 || *raw > 3)
            coder.fail("property 'imageScaling': no image scaling " + std::to_string(*raw));
        m_imageScaling = ImageScaling(*raw);
    }
}

void ImageView::setImage(std::shared_ptr<Image> image)
{
    // Goes through setShownImage, which subclasses can also call directly when image() answers
    // something other than what is drawn.
    setShownImage(std::move(image));
}

void ImageView::setShownImage(std::shared_ptr<Image> image)
{
    cell()->setImage(std::move(image));
    setNeedsDisplay(true);
}

void ImageView::setImageScaling(ImageScaling scaling)
{
    m_imageScaling = scaling;
    setNeedsDisplay(true);
}

Rect ImageView::imageRect() const
{
    // With nothing shown the answer is an empty rectangle, so draw has no size to scale.
    if (!shownImage())
        return {};
    return scaledImageRect(shownImage()->size(), bounds(), m_imageScaling);
}

void ImageView::draw(const Rect&)
{
    if (const auto& shown = shownImage())
        shown->drawInRect(imageRect());
}

} // namespace platform
