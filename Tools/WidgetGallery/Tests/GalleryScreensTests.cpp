// Each family's window drawn offscreen and kept as Tools/WidgetGallery/Artefacts/<family>.png in the
// build tree, for a person to look at against the product's colours.
#include "WidgetGallery/Gallery.hpp"

#include "VURIV/InterfaceClasses.hpp"

#include "Platform/AppKit/Application.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

namespace {

std::filesystem::path artefacts()
{
    const auto folder = std::filesystem::canonical("/proc/self/exe").parent_path() / "Artefacts";
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

TEST(GalleryScreens, EveryFamilyDrawsItsWindowAndIsKept)
{
    Application::shared();
    VURIV::registerClasses();
    for (const auto& family : WidgetGallery::families()) {
        SCOPED_TRACE(family.name);
        auto gallery = WidgetGallery::GalleryWindow::make(family);
        const auto path = artefacts() / (family.name + ".png");
        EXPECT_TRUE(gallery->writeScreenshot(path.string()));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
    }
}
