/*
 * Makes an image whose drawing handler fills half of whatever rectangle it is given red and the
 * other half blue. Because it draws on demand, the picture stays sharp at any pixel size.
 */
#include "Platform/Testing/TestPictures.hpp"

#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"

namespace platform::test {

std::shared_ptr<Image> redOverBlue(Size size)
{
    return Image::withSize(size, true, [](const Rect& rect) {
        auto* context = GraphicsContext::current();
        context->setFillColor(Color::sRGB(1, 0, 0));
        context->fillRect({ rect.minX(), rect.minY(), rect.width(), rect.height() / 2 });
        context->setFillColor(Color::sRGB(0, 0, 1));
        // The second fill runs from the middle to the far edge, so together the two fills cover
        // the rectangle.
        context->fillRect({ rect.minX(), rect.midY(), rect.width(), rect.height() / 2 });
        return true;
    });
}

} // namespace platform::test
