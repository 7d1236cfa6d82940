/*
 * Builds the splash view: both constructors, from a frame or from a decoder, run the same setup,
 * which stretches a randomly picked splash picture over the view.
 */
#include "MUVIcon/RotatingSplashImageView.hpp"

#include "MUVIcon/Splash.hpp"

#include "Platform/AppKit/Coder.hpp"

namespace MUVIcon {

RotatingSplashImageView::RotatingSplashImageView(const platform::Rect& frame)
    : ImageView(frame)
{
    setUp();
}

RotatingSplashImageView::RotatingSplashImageView(const platform::Coder& coder)
    : ImageView(coder)
{
    setUp();
}

void RotatingSplashImageView::setUp()
{
    // Scaling each axis on its own fills the bounds exactly, so a 480 × 300 picture in a 240 × 240
    // view is squeezed across.
    setImageScaling(platform::ImageScaling::scaleAxesIndependently);
    setAlignment(platform::TextAlignment::center);
    // Goes to the base class directly, since this class's setImage override discards its argument.
    setShownImage(Splash::splashImage());
}

std::shared_ptr<platform::Image> RotatingSplashImageView::image() const
{
    // Delegates to Splash::splashImage, so each read draws one of the five indices again.
    return Splash::splashImage();
}

} // namespace MUVIcon
