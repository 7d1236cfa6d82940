#include "MUVUtils/Utilities/ImageCache.hpp"

namespace MUVUtils {

void ImageCache::set(const std::string& key, std::shared_ptr<platform::Image> value) const
{
    m_images.modifyWrappedValue([&](auto& images) { images.insert_or_assign(key, std::move(value)); });
}

std::shared_ptr<platform::Image> ImageCache::get(const std::string& key) const
{
    // Reading under the shared lock without copying the whole dictionary.
    std::shared_ptr<platform::Image> found;
    m_images.readWrappedValue([&](const auto& images) {
        auto it = images.find(key);
        if (it != images.end())
            found = it->second;
    });
    return found;
}

} // namespace MUVUtils
