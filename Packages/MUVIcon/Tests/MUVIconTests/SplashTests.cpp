/*
 * Tests that splash images are drawn from the five bundled pictures, and how
 * RotatingSplashImageView holds on to its first pick. splashIndex identifies a picture by
 * rendering it at 48 by 30 pixels and comparing every pixel with renderings of the five resources.
 * Those reference renderings are built once, on first use. The tests read Splash::splashImage and
 * the view's accessors repeatedly and check each pick through splashIndex.
 */
#include "MUVIcon/InterfaceClasses.hpp"
#include "MUVIcon/MUVIcon.hpp"
#include "MUVIcon/RotatingSplashImageView.hpp"
#include "MUVIcon/Splash.hpp"

#include "Platform/AppKit/InterfaceFile.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>

using namespace MUVIcon;

namespace {

// Which of the five pictures an image shows, judged on a small rendering; nothing for any other.
std::optional<std::size_t> splashIndex(const platform::Image& image)
{
    // Static, so the five reference renderings are made once for all tests. The dereference
    // requires every resource to load and render.
    static const auto references = [] {
        std::array<platform::qt::Bitmap, Splash::resources.size()> result;
        for (std::size_t i = 0; i < result.size(); ++i)
            result[i] = *MUVIcon::image(Splash::resources[i])->bitmapForPixelSize(48, 30);
        return result;
    }();
    const auto bitmap = image.bitmapForPixelSize(48, 30);
    if (!bitmap)
        return std::nullopt;
    for (std::size_t i = 0; i < references.size(); ++i) {
        bool same = true;
        // Both loops stop at the first differing pixel. A match needs all 1440 pixels to be equal,
        // and the first matching reference wins.
        for (int y = 0; y < 30 && same; ++y)
            for (int x = 0; x < 48 && same; ++x)
                same = bitmap->pixel(x, y) == references[i].pixel(x, y);
        if (same)
            return i;
    }
    return std::nullopt;
}

} // namespace

TEST(Splash, EachReadPicksOneOfTheFivePicturesEvenly)
{
    std::array<int, Splash::resources.size()> seen {};
    // With 100 reads, an even draw expects 20 per picture.
    constexpr int reads = 100;
    for (int i = 0; i < reads; ++i) {
        const auto image = Splash::splashImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (platform::Size { 480, 300 }));
        const auto index = splashIndex(*image);
        ASSERT_TRUE(index) << "a picture that is none of the five";
        ++seen[*index];
    }
    // About one read in five each; the bounds are far enough out that a fair draw never misses them.
    for (int count : seen) {
        EXPECT_GE(count, 5);
        EXPECT_LE(count, 40);
    }
    // Two reads must yield distinct image objects rather than one cached instance.
    EXPECT_NE(Splash::splashImage(), Splash::splashImage()) << "loaded anew on every read";
}

TEST(RotatingSplashImageView, ShowsThePickItWasMadeWithWhateverIsAssignedOrRead)
{
    // The view picks its picture when it is made, and shownImage keeps returning that pick.
    RotatingSplashImageView view(platform::Rect { 0, 0, 240, 150 });
    const auto shown = view.shownImage();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(splashIndex(*shown));
    EXPECT_EQ(view.imageScaling(), platform::ImageScaling::scaleAxesIndependently);
    EXPECT_EQ(view.alignment(), platform::TextAlignment::center);
    EXPECT_EQ(view.imageRect(), view.bounds()) << "stretched to the bounds";

    view.setImage(MUVIcon::image("transport-play"));
    // setImage must leave the shown image untouched.
    EXPECT_EQ(view.shownImage(), shown) << "an assigned image is dropped";

    // Each image() call must draw a fresh picture object, distinct from the shown one and from the
    // previous call, while shownImage stays fixed.
    const auto first = view.image();
    const auto second = view.image();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, shown);
    EXPECT_NE(first, second);
    EXPECT_TRUE(splashIndex(*first) && splashIndex(*second));
    EXPECT_EQ(view.shownImage(), shown);
}

TEST(RotatingSplashImageView, ComesFromAnInterfaceFileShowingAPicture)
{
    // Registers the class names so that the interface file's class attribute resolves to
    // RotatingSplashImageView.
    registerClasses();
    const std::string text = R"(<interface><objects>)"
                             R"(<object id="splash" class="MUVIcon.RotatingSplashImageView" frame="0 0 480 300"/>)"
                             R"(</objects></interface>)";
    // Parsed with a file name and the temporary folder as its base, then instantiated with no
    // owner. The single top-level object must be the view.
    auto top = platform::InterfaceFile::parse(text, "Splash.nib.xml", std::filesystem::temp_directory_path())
                   .instantiate(nullptr);
    ASSERT_EQ(top.size(), 1u);
    auto view = std::dynamic_pointer_cast<RotatingSplashImageView>(top.front());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->imageScaling(), platform::ImageScaling::scaleAxesIndependently);
    const auto shown = view->shownImage();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(splashIndex(*shown));
}
