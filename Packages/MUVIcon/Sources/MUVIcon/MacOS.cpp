#include "MUVIcon/MacOS.hpp"

namespace MUVIcon::macOS {

const ImagePtr& stopProgressFreestandingTemplate()
{
    static const ImagePtr image = platform::Image::named(platform::Image::stopProgressFreestandingTemplateName);
    return image;
}

} // namespace MUVIcon::macOS
