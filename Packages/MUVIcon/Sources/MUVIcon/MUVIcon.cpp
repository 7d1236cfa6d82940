#include "MUVIcon/MUVIcon.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

#include "Platform/Graphics/ResourceBundle.hpp"

#include <mutex>

namespace MUVIcon {

namespace Detail {

    namespace {

        std::filesystem::path& codeResourceRoot()
        {
            static std::filesystem::path root = MUV_RESOURCE_ROOT;
            return root;
        }

    } // namespace

    void setCodeResourceRoot(std::filesystem::path root)
    {
        codeResourceRoot() = std::move(root);
    }

    const std::filesystem::path& bundle()
    {
        static const std::filesystem::path folder = platform::ResourceBundle::require("MUVIcon", codeResourceRoot());
        return folder;
    }

    ImagePtr bundleImage(const std::string& resource)
    {
        const auto& folder = bundle();
        // A resource name is a file name: nothing that could reach outside the bundle.
        if (resource.empty() || resource.find('/') != std::string::npos || resource == "." || resource == "..")
            return nullptr;
        for (const char* extension : { ".svg", ".png" }) {
            const auto path = folder / (resource + extension);
            std::error_code error;
            if (std::filesystem::is_regular_file(path, error))
                return platform::Image::contentsOfFile(path);
        }
        return nullptr;
    }

} // namespace Detail

ImagePtr image(const std::string& named)
{
    return Detail::bundleImage(named);
}

platform::CGImageRef cgImage(const platform::Image& image)
{
    const platform::Size size = image.size();
    return image.CGImageForProposedRect(platform::Rect { 0, 0, size.width, size.height });
}

ImagePtr nsImage(const platform::CGImageRef& image)
{
    return platform::Image::withCGImage(image);
}

MUVICON_BUNDLE_IMAGE(statusAvailable, "Connection_Status_On")
MUVICON_BUNDLE_IMAGE(statusNone, "Connection_Status_Off")
MUVICON_BUNDLE_IMAGE(switchEnableOff, "toggle-off")
MUVICON_BUNDLE_IMAGE(switchEnableOn, "toggle-on-yellow")
MUVICON_BUNDLE_IMAGE(switchEnableOnGreen, "toggle-on-green")

} // namespace MUVIcon
