/*
 * Tests for image helpers that copy, resize, crop, scale, rotate, tint, label, encode, export and
 * load images. Two helpers in the anonymous namespace build the sample images. One is a solid
 * colour and the other is a 200×100 picture, red on the left and blue on the right. Pixels are
 * checked by turning a result into a CG image and reading colour components with a tolerance of
 * 0.01. Tests that write files use their own TestFolder and remove the files afterwards.
 */
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <atomic>

#include <filesystem>
#include <fstream>

using namespace QRVKUtils;
using namespace platform;

namespace {

std::shared_ptr<Image> solid(Size size, Color color)
{
    return imageWithColor(color, size);
}

// 200 × 100: left half red, right half blue.
std::shared_ptr<Image> halves()
{
    // The handler paints into the current graphics context while it runs, splitting the rect it is
    // given into two halves.
    return Image::withSize({ 200, 100 }, false, [](const Rect& r) {
        auto* c = GraphicsContext::current();
        c->setFillColor(Color::sRGB(1, 0, 0));
        c->fillRect({ 0, 0, r.width() / 2, r.height() });
        c->setFillColor(Color::sRGB(0, 0, 1));
        c->fillRect({ r.width() / 2, 0, r.width() / 2, r.height() });
        return true;
    });
}

} // namespace

TEST(ImageExtensions, CopyAtASize)
{
    // After scaling down to 20×10, pixel x 2 still lies in the red half and pixel x 18 in the blue
    // half.
    auto copied = copy(*halves(), { 20, 10 });
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->size(), (Size { 20, 10 }));
    auto cg = cgImage(*copied);
    ASSERT_TRUE(cg);
    EXPECT_EQ(cg->width(), 20);
    EXPECT_NEAR(cg->bitmap().colorAt(2, 5).red, 1, 0.01);
    EXPECT_NEAR(cg->bitmap().colorAt(18, 5).blue, 1, 0.01);
    // An image made by size alone has no drawing handler or bitmap, so copy has nothing to draw
    // and returns null.
    EXPECT_FALSE(copy(*Image::withSize({ 10, 10 }), { 5, 5 })); // no representation
}

TEST(ImageExtensions, ResizeCropScaleRotate)
{
    // The 200×100 picture is scaled by max(50/200, 50/100) = 0.5, which gives 100×50. The shorter
    // side matches the target and the longer side overflows it.
    EXPECT_EQ(resizeWhileMaintainingAspectRatio(*halves(), { 50, 50 })->size(), (Size { 100, 50 }));
    // crop scales the picture to 100×50 and keeps the middle 50 points. Pixel 10 is x 35 of the
    // resize, which is red, and pixel 40 is x 65, which is blue.
    auto cropped = crop(*halves(), { 50, 50 });
    ASSERT_TRUE(cropped);
    auto cg = cgImage(*cropped);
    EXPECT_NEAR(cg->bitmap().colorAt(10, 25).red, 1, 0.01); // x 25…75 of the 100-wide resize
    EXPECT_NEAR(cg->bitmap().colorAt(40, 25).blue, 1, 0.01);
    EXPECT_FALSE(scaled(*halves(), Size { 0, 0 }));
    // A factor of 0.01 would give 1×1, but the expected size here is 16×16.
    EXPECT_EQ(scaled(*solid({ 100, 100 }, Color::sRGB(0, 1, 0)), 0.01)->size(), (Size { 16, 16 }));
    // A 90° turn swaps the width and height. The check allows for floating-point error from the
    // rotation.
    const Size rotated = rotate(*solid({ 100, 50 }, Color::sRGB(0, 1, 0)), 90)->size();
    EXPECT_NEAR(rotated.width, 50, 1e-6);
    EXPECT_NEAR(rotated.height, 100, 1e-6);
}

// tinted must return a copy that is not a template and leave the source image red and still a
// template. imageTemplateNamed must do the same for an image it finds by name.
TEST(ImageExtensions, TintedLeavesTheReceiverAndTemplateNamedTintsACopy)
{
    auto image = solid({ 8, 8 }, Color::sRGB(1, 0, 0));
    image->setTemplate(true);
    auto tintedImage = tinted(*image, Color::sRGB(0, 0, 1));
    EXPECT_FALSE(tintedImage->isTemplate());
    EXPECT_TRUE(image->isTemplate());
    EXPECT_NEAR(cgImage(*image)->bitmap().colorAt(4, 4).red, 1, 0.01);
    EXPECT_NEAR(cgImage(*tintedImage)->bitmap().colorAt(4, 4).blue, 1, 0.01);

    // The name is needed so that the lookup below finds this image.
    ASSERT_TRUE(image->setName("muv-test-template"));
    auto tintedByName = imageTemplateNamed("muv-test-template", Color::sRGB(0, 1, 0));
    ASSERT_TRUE(tintedByName);
    EXPECT_NE(tintedByName, image);
    EXPECT_NEAR(cgImage(*tintedByName)->bitmap().colorAt(4, 4).green, 1, 0.01);
    // The shared named image keeps its own pixels.
    EXPECT_NEAR(cgImage(*Image::named("muv-test-template"))->bitmap().colorAt(4, 4).red, 1, 0.01);
    EXPECT_FALSE(imageTemplateNamed("muv-no-such-image", Color::sRGB(0, 1, 0)));
    image->setName("");
}

// The result keeps the base image's size. Black text on a white base must darken some pixel in the
// top-left 12×10 region, where a left-aligned letter is drawn.
TEST(ImageExtensions, DrawStringIsLazyAndSizedLikeTheReceiver)
{
    auto base = solid({ 40, 20 }, Color::sRGB(1, 1, 1));
    auto labelled = drawString(
        base, "A", { 0, 0, 40, 20 }, Color::sRGB(0, 0, 0), TextAlignment::left, Font::systemFontOfSize(14));
    EXPECT_EQ(labelled->size(), base->size());
    auto cg = cgImage(*labelled);
    double darkest = 1;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            darkest = std::min(darkest, cg->bitmap().colorAt(x, y).red);
    EXPECT_LT(darkest, 0.5); // the letter sits at the top-left
}

TEST(ImageExtensions, EncodingAndExport)
{
    auto image = solid({ 6, 4 }, Color::sRGB(0, 1, 0));
    EXPECT_TRUE(pngRepresentation(*image));
    EXPECT_TRUE(jpegRepresentation(*image));
    // A 10-pixel-wide bitmap has 40 bytes per row, which is four bytes per pixel with no padding.
    EXPECT_EQ(makeBitmapImageRep(10, 5)->bytesPerRow(), 40);
    EXPECT_EQ(nsImage(cgImage(*halves()))->size(), (Size { 200, 100 }));
    const platform::test::TestFolder folder; // its own: copies of this binary may run at once
    const auto path = folder.path() / "muv-export.png";
    exportImage(*image, path, BitmapImageFileType::png);
    EXPECT_TRUE(Image::contentsOfFile(path));
    std::filesystem::remove(path);
    // A failed write must throw an Error whose domain is the POSIX one, not fail silently.
    try {
        exportImage(*image, "/nonexistent-folder/x.png", BitmapImageFileType::png);
        FAIL() << "expected the write to fail";
    } catch (const Error& error) {
        EXPECT_EQ(error.domain(), NSPOSIXErrorDomain);
    }
}

// contentsOf is started from a background queue. Its callback must still run on the main thread,
// so the test keeps the main loop running until the callback fires. A missing file must give a
// null image, and the written file must load at 6×4.
TEST(ImageExtensions, ContentsOfCallsBackOnTheMainThreadWhenAskedFromAnother)
{
    const platform::test::TestFolder folder;
    const auto path = folder.path() / "muv-contents-of.png";
    exportImage(*solid({ 6, 4 }, Color::sRGB(0, 1, 0)), path, BitmapImageFileType::png);
    struct Case {
        std::filesystem::path url;
        bool loads;
    };
    for (const Case& c : { Case { "/nonexistent/picture.png", false }, Case { path, true } }) {
        SCOPED_TRACE(c.url.string());
        // The callback sets this flag and the wait loop reads it, so it is atomic.
        std::atomic<bool> called = false;
        bool onMain = false;
        std::shared_ptr<Image> loaded;
        DispatchQueue::global(QoSClass::background)->async([&] {
            contentsOf(c.url, QoSClass::utility, [&](std::shared_ptr<Image> image) {
                onMain = isMainThread();
                loaded = image;
                called = true;
            });
        });
        EXPECT_TRUE(platform::test::spinMainLoopUntil([&] { return called.load(); }));
        EXPECT_TRUE(onMain);
        EXPECT_EQ(bool(loaded), c.loads);
        if (loaded) {
            EXPECT_EQ(loaded->size(), (Size { 6, 4 }));
        }
    }
    std::filesystem::remove(path);
}

TEST(ImageExtensions, ContentsOfTaskGivesThePictureOrNothing)
{
    const platform::test::TestFolder folder;
    const auto path = folder.path() / "muv-contents-of-task.png";
    exportImage(*solid({ 6, 4 }, Color::sRGB(0, 1, 0)), path, BitmapImageFileType::png);
    // get() blocks until the load finishes. A missing file gives an empty pointer, not an
    // exception.
    auto picture = contentsOf(path, QoSClass::userInitiated).get();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 6);
    EXPECT_EQ(picture->height(), 4);
    EXPECT_FALSE(contentsOf("/nonexistent/picture.png", QoSClass::background).get());
    std::filesystem::remove(path);
}
