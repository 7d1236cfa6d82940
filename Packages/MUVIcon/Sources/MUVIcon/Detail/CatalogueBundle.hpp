#pragma once

#include "MUVIcon/MUVIcon.hpp"

#include <filesystem>

namespace MUVIcon::Detail {

// The catalogue's resource bundle, found once; a missing bundle stops the program with
// "unable to find bundle named MUVIcon_MUVIcon".
const std::filesystem::path& bundle();

// The bundle's image for a member's resource name.
ImagePtr bundleImage(const std::string& resource);

// Where the build puts the bundle beside the module's code. Tests may point it elsewhere before
// anything needs the bundle.
void setCodeResourceRoot(std::filesystem::path root);

} // namespace MUVIcon::Detail

// Defines a member that is the bundle's image for `resource`, made on its first read.
#define MUVICON_BUNDLE_IMAGE(member, resource)                                                                         \
    const ImagePtr& member()                                                                                           \
    {                                                                                                                  \
        static const ImagePtr image = Detail::bundleImage(resource);                                                   \
        return image;                                                                                                  \
    }

// Defines a member that is the system's image of a platform name; it never needs the bundle.
#define MUVICON_SYSTEM_IMAGE(member, name)                                                                             \
    const ImagePtr& member()                                                                                           \
    {                                                                                                                  \
        static const ImagePtr image = platform::Image::named(name);                                                    \
        return image;                                                                                                  \
    }
