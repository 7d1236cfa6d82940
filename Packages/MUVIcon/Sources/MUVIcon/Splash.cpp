#include "MUVIcon/Splash.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

#include <random>

namespace MUVIcon::Splash {

ImagePtr splashImage()
{
    // The device draws from the system's entropy; the distribution keeps the pick unbiased.
    thread_local std::random_device device;
    std::uniform_int_distribution<std::size_t> index(0, resources.size() - 1);
    return Detail::bundleImage(resources[index(device)]);
}

} // namespace MUVIcon::Splash
