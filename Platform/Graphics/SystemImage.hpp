#pragma once

#include <memory>
#include <string>

namespace platform {

class Image;

// Our own drawings of the system's named images, made anew on each call; nullptr for a name the
// system does not have. Image::named registers what this gives.
std::shared_ptr<Image> systemImage(const std::string& name);

} // namespace platform
