/*
 * Checks the graphics and undo helpers: rounded rectangles that fall back to plain ones, centred
 * squares, and rasterising a path with a fill and an optional stroke into an image. It also covers
 * the export types and their raw values, writing and scaling images, and undo registration that
 * also names the action.
 */
#include "QRVKUtils/Extensions/CoreGraphics/CoreGraphicsExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/UndoManagerExtensions.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Graphics/ImageExport.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace QRVKUtils;
using namespace platform;

TEST(CoreGraphicsExtensions, RoundRectFallsBackToAPlainRectangleWhenTheCornersDoNotFit)
{
    struct Case {
        double radius;
        bool rounded;
    };
    // The rectangle is 10 high, so a radius of 5 is exactly half its height and the corners do not
    // fit, while 4.9 does.
    for (const auto& c : { Case { 5, false }, Case { 4.9, true } }) {
        SCOPED_TRACE(c.radius);
        // A fresh capture per case keeps one radius's log messages from counting for the other.
        test::LogCapture capture;
        const Path path = createRoundRect({ 0, 0, 20, 10 }, c.radius);
        // A plain rectangle is four lines; a rounded one has curves.
        EXPECT_EQ(path == Path::rect({ 0, 0, 20, 10 }), !c.rounded);
        EXPECT_EQ(capture.contains("Invalid size passed in"), !c.rounded);
        if (!c.rounded) {
            EXPECT_TRUE(capture.contains("cornerRadius"));
        }
    }
}

TEST(CoreGraphicsExtensions, SquaresAndSizes)
{
    // The side is the shorter dimension, centred along the longer one: width 100 and height 40
    // give side 40 at x = 10 + (100 - 40) / 2 = 40.
    EXPECT_EQ(largestCenteredSquare({ 10, 10, 100, 40 }), Rect(40, 10, 40, 40));
    EXPECT_EQ(largestCenteredSquare({ 0, 0, 30, 50 }), Rect(0, 10, 30, 30));
    EXPECT_EQ(largestCenteredSquare({ 5, 5, 8, 8 }), Rect(5, 5, 8, 8));
    EXPECT_EQ(squareSize(3), Size(3, 3));
}

TEST(CoreGraphicsExtensions, PathToImageFillsThenStrokesAtWholePixels)
{
    const Path path = Path::rect({ 1, 1, 8, 2 });
    // A size of 10.9 by 4.2 gives a 10 by 4 image, so fractional sizes are cut down to whole
    // pixels.
    auto filled = toCGImage(path, { 10.9, 4.2 }, Color::sRGB(1, 0, 0), std::nullopt);
    ASSERT_EQ(filled->width(), 10);
    ASSERT_EQ(filled->height(), 4);
    // Rows from the top: path y 1...3 (from the lower left) is rows 1...2.
    auto centre = filled->bitmap().colorAt(5, 2);
    EXPECT_GT(centre.red, 0.9);
    // The corner pixel lies outside the path and stays transparent.
    EXPECT_LT(filled->bitmap().colorAt(0, 0).alpha, 0.1);

    auto stroked = toCGImage(path, { 10, 4 }, Color::sRGB(1, 0, 0), Color::sRGB(0, 0, 1));
    // The outline lies over the fill's edge.
    auto edge = stroked->bitmap().colorAt(5, 1);
    EXPECT_GT(edge.blue, 0.3);
    // The fill alone puts no blue on that edge row, so the blue in the stroked image comes from
    // the outline.
    EXPECT_EQ(filled->bitmap().colorAt(5, 1).blue, 0);

    // A NaN size, a width under one pixel and a huge width each throw rather than yield an image.
    for (double bad : { std::nan(""), 0.4, 1e12 })
        EXPECT_THROW(toCGImage(path, { bad, 4 }, Color::sRGB(1, 0, 0), std::nullopt), Error) << bad;
}

TEST(CoreGraphicsExtensions, ExportTypesAndTheirRawValues)
{
    // Raw values are matched case-sensitively, so the upper-case text finds no type.
    EXPECT_FALSE(exportTypeFromRawValue("PNG"));
    EXPECT_EQ(exportTypeFromRawValue("heif"), ExportType::heif);
    for (auto type : { ExportType::png, ExportType::jpeg, ExportType::heif, ExportType::tiff })
        EXPECT_EQ(exportTypeFromRawValue(rawValue(type)), type);
    EXPECT_EQ(utType(ExportType::tiff).identifier(), "image/tiff");
}

TEST(CoreGraphicsExtensions, ExportWritesEachBuiltInFormatAndScalingKeepsTheKind)
{
    test::TestFolder folder;
    auto image = toCGImage(Path::ellipse({ 0, 0, 20, 20 }), { 20, 20 }, Color::sRGB(0, 1, 0), std::nullopt);
    for (auto type : { ExportType::png, ExportType::jpeg, ExportType::heif, ExportType::tiff }) {
        SCOPED_TRACE(rawValue(type));
        const Url url = Url::fileURLWithPath((folder.path() / ("image." + rawValue(type))).string());
        // HEIF export depends on HEIF support, and the other types are gated here on PNG support;
        // an unsupported format makes exportImage throw.
        const bool built = canExportImage(type == ExportType::heif ? ImageFileFormat::heif : ImageFileFormat::png);
        if (!built) {
            EXPECT_THROW(exportImage(*image, type, url), Error);
            continue;
        }
        exportImage(*image, type, url);
        EXPECT_GT(std::filesystem::file_size(url.fileSystemPath()), 0u);
    }
    // Scaling returns an optional image with the requested size and the same bits per pixel; an
    // infinite or zero dimension gives none.
    auto scaled = QRVKUtils::scaled(*image, { 50, 25 });
    ASSERT_TRUE(scaled);
    EXPECT_EQ((*scaled)->width(), 50);
    EXPECT_EQ((*scaled)->height(), 25);
    EXPECT_EQ((*scaled)->bitsPerPixel(), image->bitsPerPixel());
    EXPECT_FALSE(QRVKUtils::scaled(*image, { std::numeric_limits<double>::infinity(), 3 }));
    EXPECT_FALSE(QRVKUtils::scaled(*image, { 0, 3 }));
}

TEST(CoreGraphicsExtensions, NamedUndoRegistersThenNames)
{
    UndoManager undo;
    auto value = std::make_shared<int>(1);
    // The first registration is named Move, and the second, with an empty name, clears the shown
    // name. Undo runs the most recent registration first, so the value goes to 5 and then to 1.
    registerUndo<int>(undo, "Move", value, [](int& v) { v = 1; });
    *value = 5;
    EXPECT_EQ(undo.undoActionName(), "Move");
    registerUndo<int>(undo, "", value, [](int& v) { v = 5; });
    EXPECT_EQ(undo.undoActionName(), "");
    undo.undo();
    EXPECT_EQ(*value, 5);
    undo.undo();
    EXPECT_EQ(*value, 1);
}
