/*
 * Tests Image and BitmapImageRep from data to pixels. SVG data is decoded with its intrinsic size
 * and rasterised at a requested pixel size, and drawing handlers run only when a picture is first
 * needed. Bitmaps round-trip through PNG, JPEG and TIFF. Drawing between lockFocus and unlockFocus
 * goes over the existing picture. Named images are looked up in the configured folders and shared
 * per name, and a copy keeps its own drawing apart from the original's.
 */
#include "Platform/Graphics/Image.hpp"
#include "Platform/Testing/Bytes.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace platform;
using platform::test::bytes;

namespace {

// A 16 × 16 SVG whose red circle touches all four edges of its view box, leaving the corners
// transparent. Tests read its centre for red and pixel (0, 0) for zero alpha.
const char* circleSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<circle cx="8" cy="8" r="8" fill="#ff0000"/></svg>)";

} // namespace

TEST(Image, SvgRendersAtTheAskedPixelSize)
{
    auto image = Image::withData(bytes(circleSvg));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size { 16, 16 }));
    // This is twice the intrinsic size, so pixel (16, 16) is the centre of the rasterised circle.
    auto bitmap = image->bitmapForPixelSize(32, 32);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 32);
    EXPECT_NEAR(bitmap->colorAt(16, 16).red, 1.0, 0.01);
    EXPECT_EQ(bitmap->colorAt(0, 0).alpha, 0);
}

TEST(Image, DrawingHandlerRunsOnlyWhenDrawn)
{
    int calls = 0;
    auto image = Image::withSize({ 4, 4 }, true, [&](const Rect&) {
        ++calls;
        GraphicsContext::current()->fillRect({ 0, 0, 4, 4 });
        return true;
    });
    // Creating the image must not call the handler; the first CGImageForProposedRect call does,
    // exactly once.
    EXPECT_EQ(calls, 0);
    auto cg = image->CGImageForProposedRect();
    ASSERT_TRUE(cg);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cg->width(), 4);
    EXPECT_EQ(cg->bitmap().colorAt(1, 1).alpha, 1.0);
}

TEST(Image, EncodesAndDecodesPngJpegAndTiff)
{
    auto rep = BitmapImageRep::make(10, 5);
    ASSERT_TRUE(rep);
    // 10 pixels at 4 bytes each, which matches the 32 bits per pixel checked next.
    EXPECT_EQ(rep->bytesPerRow(), 40);
    EXPECT_EQ(rep->bitsPerPixel(), 32);
    rep->mutableBitmap().fill({ 0, 1, 0, 1 });
    // A single 0.02 tolerance on green covers all three formats, leaving room for JPEG's lossy
    // coding.
    for (auto type : { BitmapImageFileType::png, BitmapImageFileType::jpeg, BitmapImageFileType::tiff }) {
        auto data = rep->representationUsingType(type, 1.0);
        ASSERT_TRUE(data) << static_cast<int>(type);
        auto back = BitmapImageRep::fromData(*data);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pixelsWide(), 10);
        EXPECT_NEAR(back->colorAtX(3, 3).greenComponent(), 1.0, 0.02);
    }
    EXPECT_FALSE(BitmapImageRep::fromData(bytes("not an image")));
}

TEST(Image, LockFocusDrawsOverTheCurrentPicture)
{
    auto image = Image::withData(bytes(circleSvg));
    image->lockFocus();
    GraphicsContext::current()->setFillColor(Color::sRGB(0, 0, 1));
    // sourceAtop paints only where the image already has alpha, so the blue takes on the circle's
    // shape.
    GraphicsContext::current()->setCompositingOperation(CompositingOperation::sourceAtop);
    GraphicsContext::current()->fillRect({ 0, 0, 16, 16 });
    image->unlockFocus();
    // After unlockFocus no context remains current.
    EXPECT_EQ(GraphicsContext::current(), nullptr);
    auto bitmap = image->bitmapForPixelSize(16, 16);
    EXPECT_NEAR(bitmap->colorAt(8, 8).blue, 1.0, 0.01); // the circle took the colour
    EXPECT_EQ(bitmap->colorAt(0, 0).alpha, 0); // its transparent corners stayed so
}

TEST(Image, NamedImagesAreSharedAndLookedUpInTheSearchFolders)
{
    const test::TestFolder testFolder;
    const auto& folder = testFolder.path();
    std::ofstream(folder / "dot.svg") << circleSvg;
    Image::setNamedImageSearchPaths({ folder });
    auto first = Image::named("dot");
    ASSERT_TRUE(first);
    // A second lookup under the same name returns the same shared pointer.
    EXPECT_EQ(Image::named("dot"), first);
    EXPECT_EQ(first->name(), "dot");
    EXPECT_FALSE(Image::named("missing"));
    // This name leaves the folder with ".." and comes back into it. It is refused even though the
    // file it points at exists.
    EXPECT_FALSE(Image::named("../" + folder.filename().string() + "/dot"));
    EXPECT_TRUE(Image::named(Image::applicationIconName));
    // Clears the search paths so that later tests do not find images in the temporary folder.
    Image::setNamedImageSearchPaths({});
}

TEST(Image, CopyIsIndependentOfTheOriginal)
{
    auto image = Image::withData(bytes(circleSvg));
    image->setTemplate(true);
    // The copy keeps the template flag. Blue drawn into it below must leave the original's centre
    // red.
    auto copy = image->copy();
    EXPECT_TRUE(copy->isTemplate());
    copy->lockFocus();
    GraphicsContext::current()->setFillColor(Color::sRGB(0, 0, 1));
    GraphicsContext::current()->fillRect({ 0, 0, 16, 16 });
    copy->unlockFocus();
    EXPECT_NEAR(image->bitmapForPixelSize(16, 16)->colorAt(8, 8).red, 1.0, 0.01);
}
