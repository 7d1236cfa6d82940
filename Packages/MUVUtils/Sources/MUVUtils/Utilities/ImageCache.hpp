#pragma once

#include "QRVKUtils/Definitions/ThreadSafe.hpp"

#include "Platform/Graphics/Image.hpp"

#include <map>
#include <memory>
#include <string>

namespace MUVUtils {

// Images by name behind a read-write lock: readers run together, a writer alone. Copies share the
// one dictionary. Entries stay until replaced.
struct ImageCache {
    ImageCache() = default;

    // Stores the image under the name, replacing an earlier one.
    void set(const std::string& key, std::shared_ptr<platform::Image> value) const;
    // The image stored under the name, or nothing.
    std::shared_ptr<platform::Image> get(const std::string& key) const;

private:
    QRVKUtils::ThreadSafe<std::map<std::string, std::shared_ptr<platform::Image>>> m_images;
};

} // namespace MUVUtils
