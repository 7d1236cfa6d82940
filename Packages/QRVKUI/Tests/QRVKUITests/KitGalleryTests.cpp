/*
 * Renders the kit's table pieces and edge glows into bitmaps at scale 2, writes them as PNG files
 * beside the test executable, and probes a few pixels. Each test builds a view tree on a sheet,
 * draws it with cacheDisplayInRect into a bitmap rep twice the sheet's point size, and reads
 * colors back as packed 0xRRGGBB values.
 */
#include "QRVKUI/Layers/EdgeGlowLayer.hpp"
#include "QRVKUI/Tables/FinderTagTableCellView.hpp"
#include "QRVKUI/Tables/QVTableRowView.hpp"
#include "QRVKUI/Tables/TableCellView.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/ImageRep.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace QRVKUI;
using namespace platform;

namespace {

// A white sheet the widgets are placed on.
class Sheet : public View {
public:
    using View::View;
    // Flipped, so y grows downward and the rows stack from the top in the order of their y
    // offsets.
    bool isFlipped() const override { return true; }
    void draw(const Rect&) override
    {
        GraphicsContext::current()->setFillColor(Color::whiteColor());
        GraphicsContext::current()->fillRect(bounds());
    }
};

void keepPicture(const qt::Bitmap& picture, const char* name)
{
    namespace fs = std::filesystem;
    // The folder is found from the running executable through /proc/self/exe, which fs::canonical
    // requires to exist, and is created when missing.
    const fs::path folder = fs::canonical("/proc/self/exe").parent_path() / "Artefacts";
    fs::create_directories(folder);
    // When encoding fails nothing is written.
    if (auto data = picture.encode(qt::Bitmap::FileFormat::png))
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
}

unsigned rgbAt(const qt::Bitmap& bitmap, int x, int y)
{
    const auto c = bitmap.colorAt(x, y);
    auto channel = [](double v) { return unsigned(std::lround(v * 255)); };
    // Each channel from 0–1 is scaled to 0–255 and rounded, halves away from zero, then packed as
    // 0xRRGGBB.
    return channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

} // namespace

// The kit's table pieces in their states on one sheet, kept for a person to look at.
TEST(KitGallery, TablePiecesInTheirStates)
{
    Application::shared();
    auto sheet = std::make_shared<Sheet>(Rect(0, 0, 240, 236));
    const Color accent = Color::sRGB(0.2, 0.4, 0.9);
    struct RowCase {
        const char* label;
        bool emphasized;
        double radius;
        double lineWidth;
    } rows[] = {
        { "emphasized", true, 0, 0 },
        { "unemphasized", false, 0, 0 },
        { "rounded", true, 6, 0 },
        { "rounded, outlined", true, 6, 2 },
    };
    // Rows start at y 4 and step by 28 (24 high plus a 4-point gap): 4, 32, 60 and 88; the tag
    // cell follows at 116 and the image cell at 144.
    double y = 4;
    for (auto& row : rows) {
        auto view = std::make_shared<QVTableRowView>(accent, row.radius);
        view->setLineWidth(row.lineWidth);
        view->setFrame(Rect(4, y, 232, 24));
        view->setSelected(true);
        view->setEmphasized(row.emphasized);
        sheet->addSubview(view);
        auto cell = std::make_shared<QRVKUI::TableCellView>(Rect(8, 0, 200, 24));
        view->addSubview(cell);
        cell->createTextField(row.label);
        y += 28;
    }
    using QRVKUtils::FinderTag;
    using QRVKUtils::TagColor;
    auto tags = FinderTagTableCellView::make(
        QRVKUtils::FinderTagGroup({ FinderTag::withTagColor(TagColor::red), FinderTag::withTagColor(TagColor::orange),
            FinderTag::withTagColor(TagColor::green) }),
        Size(232, 24));
    tags->setFrameOrigin({ 4, y });
    sheet->addSubview(tags);
    y += 28;
    auto image = std::make_shared<const CGImage>([] {
        qt::Bitmap bitmap(18, 18);
        bitmap.fill({ 0.9, 0.3, 0.1, 1 });
        return bitmap;
    }());
    auto imageCell = ImageTableCellView::make("Image and text", nullptr, std::nullopt, image, Size(232, 24));
    imageCell->setFrameOrigin({ 4, y });
    sheet->addSubview(imageCell);

    // 480 × 472 pixels for a 240 × 236-point sheet gives scale 2, so point (x, y) is read at pixel
    // (2x, 2y).
    auto rep = BitmapImageRep::make(480, 472);
    rep->setSize(sheet->bounds().size);
    sheet->cacheDisplayInRect(sheet->bounds(), *rep);
    const qt::Bitmap picture = rep->bitmap();
    namespace fs = std::filesystem;
    const fs::path folder = fs::canonical("/proc/self/exe").parent_path() / "Artefacts";
    fs::create_directories(folder);
    if (auto data = picture.encode(qt::Bitmap::FileFormat::png))
        std::ofstream(folder / "KitTablePieces.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));

    // Probes (at scale 2): the emphasized row's fill, the unemphasized one darker, the rounded row's
    // inset corner left white, and a tag dot's red.
    EXPECT_EQ(rgbAt(picture, 460, 10), 0x3366e6u);
    // Pixel (460, 10) is point (230, 5) in the first row and must equal the accent rounded per
    // channel: 0.2, 0.4 and 0.9 give 0x33, 0x66 and 229.5 → 0xe6. Pixel (460, 66) is point (230,
    // 33) in the unemphasized row, whose blue must be lower.
    EXPECT_LT(rgbAt(picture, 460, 66) & 0xff, 0xe6u);
    // Point (5, 61) lies just inside the rounded row's top-left corner at (4, 60), where the
    // radius of 6 leaves the sheet's white.
    EXPECT_EQ(rgbAt(picture, 10, 122), 0xffffffu);
    const Rect container = tags->colorsContainer()->frame();
    // The x is the cell's origin 4, the container's own x, then 4 into it; the y is the tag row's
    // top at 4 + 4 × 28 = 116 plus 12 to its middle, so the pixel row is 128 × 2 = 256.
    const int dotX = int((4 + container.minX() + 4) * 2);
    const int dotY = int((4 + 4 * 28 + 12) * 2);
    EXPECT_GT((rgbAt(picture, dotX, dotY) >> 16) & 0xff, 0xc0u);
}

// Edge glows on a dark box: bright at the named edge, fading across, rounded only on that side.
TEST(KitGallery, EdgeGlowsOnBothSides)
{
    Application::shared();
    // Layer-backed with a 0.1 grey background, which reads back as 0x1a since 25.5 rounds up to
    // 26; the glows are 112 × 48 at x 4 and 124.
    auto sheet = std::make_shared<View>(Rect(0, 0, 240, 56));
    sheet->setWantsLayer(true);
    sheet->layer()->setBackgroundColor(Color::sRGB(0.1, 0.1, 0.1));
    const ResizeSide sides[] = { ResizeSide::left, ResizeSide::right };
    for (int i = 0; i < 2; ++i) {
        auto glow = std::make_shared<EdgeGlowLayer>(sides[i]);
        glow->setFrame(Rect(4 + i * 120, 4, 112, 48));
        sheet->layer()->addSublayer(glow);
    }
    auto rep = BitmapImageRep::make(480, 112);
    rep->setSize(sheet->bounds().size);
    sheet->cacheDisplayInRect(sheet->bounds(), *rep);
    const qt::Bitmap picture = rep->bitmap();
    keepPicture(picture, "KitEdgeGlows.png");

    // Probes (at scale 2): at mid-height each glow is bright at its own edge and gone at the other;
    // the lit edge's outer corner pixel is rounded away to the background.
    auto grey = [&](int x, int y) { return rgbAt(picture, x, y) & 0xff; };
    // Pixels 9, 228, 249 and 470 are points 4.5, 114, 124.5 and 235, just inside each glow's two
    // ends: the left glow bright at 4.5 and dark at 114, the right glow dark at 124.5 and bright
    // at 235.
    EXPECT_GT(grey(9, 56), 0xa0u);
    EXPECT_LT(grey(228, 56), 0x30u);
    EXPECT_LT(grey(249, 56), 0x30u);
    EXPECT_GT(grey(470, 56), 0xa0u);
    // Points (4.5, 4.5) and (235, 51) are corner pixels at the lit edges and must show the
    // background unchanged.
    EXPECT_EQ(grey(9, 9), 0x1au);
    EXPECT_EQ(grey(470, 102), 0x1au);
}
