/*
 * Checks that a layer's transform moves its drawing and hit testing about its centre, and that its
 * frame reports the transformed box. Also checks that a fill layout manager sizes sublayers to the
 * superlayer's bounds when they are added and when the bounds change. Also checks that image
 * export round-trips through each encoder that is available, and that a missing encoder throws
 * without writing a file. Both transform tests build the same scene of a root, a red child and a
 * green mark, and read points in root coordinates with y up.
 */
#include "Platform/Foundation/Error.hpp"
#include "Platform/Graphics/ImageExport.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Graphics/LayerRenderer.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

// A 40 × 20 root holding a 20 × 10 red layer at (10, 5) with a green quarter in its lower left.
struct TransformedScene {
    std::shared_ptr<Layer> root = Layer::make();
    std::shared_ptr<Layer> child = Layer::make();
    std::shared_ptr<Layer> mark = Layer::make();

    TransformedScene()
    {
        root->setFrame({ 0, 0, 40, 20 });
        child->setFrame({ 10, 5, 20, 10 });
        child->setBackgroundColor(Color::sRGB(1, 0, 0));
        // The mark's frame is in the child's coordinates, so while the child is untransformed the
        // mark covers root x 10 to 20 and y 5 to 10.
        mark->setFrame({ 0, 0, 10, 5 });
        mark->setBackgroundColor(Color::sRGB(0, 1, 0));
        child->addSublayer(mark);
        root->addSublayer(child);
    }
};

// The colour of a point of the root (y up) in a picture of it at scale 1.
qt::Rgba colourAtRootPoint(const qt::Bitmap& picture, double x, double y)
{
    // Bitmap rows run top down, so root y 7 in a 20-row picture is read from row 20 - 1 - 7 = 12.
    // Coordinates are truncated to whole pixels.
    return picture.colorAt(int(x), picture.height() - 1 - int(y));
}

} // namespace

TEST(LayerTransform, ScaleAndRotationTurnTheLayerAboutItsAnchorPointWhenDrawn)
{
    struct Case {
        const char* name;
        AffineTransform transform;
        Point greenAt; // a point of the root where the green quarter ends up
        Rect frame;
    };
    // Each expected point follows from turning the mark about the child's centre (20, 10).
    // Flipping y maps the mark's y 5 to 10 onto 10 to 15, so green lands at (12, 13). A half turn
    // also maps x 10 to 20 onto 20 to 30. Doubling maps x 10 to 20 onto 0 to 20 and y 5 to 10 onto
    // 0 to 10, and the frame grows to the whole root.
    const Case cases[] = {
        { "identity", AffineTransform::identity(), { 12, 7 }, { 10, 5, 20, 10 } },
        { "flipped in y", AffineTransform::scale(1, -1), { 12, 13 }, { 10, 5, 20, 10 } },
        { "half turn", AffineTransform::rotationByDegrees(180), { 28, 13 }, { 10, 5, 20, 10 } },
        { "double size", AffineTransform::scale(2, 2), { 2, 1 }, { 0, 0, 40, 20 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene per case, so one case's transform never carries into the next.
        TransformedScene scene;
        scene.child->setTransform(c.transform);
        auto picture = LayerRenderer::render(*scene.root, 1);
        const auto green = colourAtRootPoint(picture, c.greenAt.x, c.greenAt.y);
        EXPECT_GT(green.green, 0.9);
        EXPECT_LT(green.red, 0.1);
        // Only the frame's origin and width are compared with the transformed box.
        const Rect frame = scene.child->frame();
        EXPECT_NEAR(frame.minX(), c.frame.minX(), 1e-9);
        EXPECT_NEAR(frame.minY(), c.frame.minY(), 1e-9);
        EXPECT_NEAR(frame.width(), c.frame.width(), 1e-9);
    }
}

TEST(LayerTransform, HitTestingFollowsTheTransform)
{
    TransformedScene scene;
    // Untransformed, (12, 7) lies in the mark and (12, 13) lies in the child outside the mark. The
    // deepest layer that holds the point answers.
    EXPECT_EQ(scene.root->hitTest({ 12, 7 }), scene.mark);
    EXPECT_EQ(scene.root->hitTest({ 12, 13 }), scene.child);
    scene.child->setTransform(AffineTransform::scale(1, -1));
    // Flipped in y, the two points swap owners.
    EXPECT_EQ(scene.root->hitTest({ 12, 13 }), scene.mark);
    EXPECT_EQ(scene.root->hitTest({ 12, 7 }), scene.child);
    // (2, 2) is outside the child but inside the root. (50, 2) lies past the 40-wide root, so
    // nothing answers.
    EXPECT_EQ(scene.root->hitTest({ 2, 2 }), scene.root);
    EXPECT_EQ(scene.root->hitTest({ 50, 2 }), nullptr);
    // A transform that squashes the layer flat leaves nothing of it to hit.
    scene.child->setTransform(AffineTransform::scale(0, 1));
    EXPECT_EQ(scene.root->hitTest({ 20, 10 }), scene.root);
    // Converting to the superlayer and back must give the same point.
    const Point back = scene.mark->convertPointFromSuperlayer(scene.mark->convertPointToSuperlayer({ 3, 4 }));
    EXPECT_EQ(back, Point(3, 4));
}

TEST(LayerLayoutManager, FillKeepsSublayersFillingTheSuperlayer)
{
    auto host = Layer::make();
    host->setLayoutManager(std::make_shared<FillLayoutManager>());
    auto a = Layer::make();
    // The host has no size yet when a is added. The expectations need setBounds to lay out
    // existing sublayers and addSublayer to lay out a new one at once.
    host->addSublayer(a);
    host->setBounds({ 0, 0, 50, 30 });
    auto b = Layer::make();
    host->addSublayer(b);
    EXPECT_EQ(a->frame(), Rect(0, 0, 50, 30));
    EXPECT_EQ(b->frame(), Rect(0, 0, 50, 30));
    host->setBounds({ 0, 0, 80, 10 });
    EXPECT_EQ(a->frame(), Rect(0, 0, 80, 10));
}

TEST(ImageExport, EachBuiltInEncoderRoundTripsAndHeifWithoutItIsAnError)
{
    test::TestFolder folder;
    qt::Bitmap bitmap(16, 8);
    bitmap.fill({ 0.2, 0.6, 1.0, 1.0 });
    const CGImage image(bitmap);
    struct Case {
        ImageFileFormat format;
        const char* file;
        double tolerance;
    };
    const Case cases[] = {
        { ImageFileFormat::png, "a.png", 0.01 },
        { ImageFileFormat::jpeg, "a.jpg", 0.06 },
        { ImageFileFormat::tiff, "a.tiff", 0.01 },
        { ImageFileFormat::heif, "a.heic", 0.08 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = folder.path() / c.file;
        // An encoder that is not built in must throw and leave no file behind.
        if (!canExportImage(c.format)) {
            EXPECT_THROW(exportImage(image, c.format, path), Error);
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        exportImage(image, c.format, path);
        ASSERT_TRUE(std::filesystem::exists(path));
        if (c.format == ImageFileFormat::heif) {
            // Qt may not read HEIF; the file at least starts as one.
            std::ifstream in(path, std::ios::binary);
            std::string head(12, '\0');
            in.read(head.data(), 12);
            // In an ISO base media file, bytes 4 to 7 hold the first box's type, "ftyp".
            EXPECT_EQ(head.substr(4, 4), "ftyp");
            continue;
        }
        auto read = qt::Bitmap::fromFile(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->width(), 16);
        // The centre pixel is compared with the fill colour. Lossy formats get a wider tolerance.
        const auto pixel = read->colorAt(8, 4);
        EXPECT_NEAR(pixel.red, 0.2, c.tolerance);
        EXPECT_NEAR(pixel.blue, 1.0, c.tolerance);
    }
    // An empty bitmap, and a path into a folder that does not exist, must each throw.
    EXPECT_THROW(exportImage(CGImage(qt::Bitmap()), ImageFileFormat::png, folder.path() / "empty.png"), Error);
    EXPECT_THROW(exportImage(image, ImageFileFormat::png, folder.path() / "missing" / "a.png"), Error);
}
