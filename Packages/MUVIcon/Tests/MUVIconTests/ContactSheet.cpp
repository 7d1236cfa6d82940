/*
 * Paints labelled images into an eight-column grid of fixed-size cells on a dark ground, then
 * encodes the bitmap as PNG and writes it to disk. Each cell holds a lighter well with the image
 * centred in it and a label below. contactSheetWell repeats the well arithmetic so callers can
 * find where item N landed in the returned bitmap. Layout is in points, and the bitmap is sized at
 * contactSheetScale pixels per point.
 */
#include "ContactSheet.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/StringDrawing.hpp"

#include <algorithm>
#include <fstream>

using namespace platform;

namespace {
// Cell size in points. The bottom labelHeight of each cell holds the label and the rest holds the
// well.
constexpr double cellWidth = 150, cellHeight = 104, labelHeight = 28;
}

Rect contactSheetWell(std::size_t index)
{
    const double x = static_cast<double>(index % contactSheetColumns) * cellWidth;
    const double y = static_cast<double>(index / contactSheetColumns) * cellHeight;
    // Must match the well filled in writeContactSheet. Index 9 is column 1, row 1, which gives {
    // 154, 108, 142, 72 }.
    return { x + 4, y + 4, cellWidth - 8, cellHeight - labelHeight - 4 };
}

std::optional<qt::Bitmap> writeContactSheet(
    const std::vector<ContactSheetItem>& items, const std::filesystem::path& file)
{
    constexpr int columns = contactSheetColumns;
    constexpr double scale = contactSheetScale;
    // Rows are rounded up, so 9 items give (9 + 7) / 8 = 2 rows.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    qt::Bitmap bitmap(static_cast<int>(columns * cellWidth * scale), static_cast<int>(rows * cellHeight * scale));
    {
        GraphicsContext context(bitmap, scale, true);
        // Makes the context current, since image->drawInRect and drawInRect below are called
        // without a context.
        GraphicsContext::CurrentScope current(context);
        context.setFillColor(Color::sRGB(0.08627451, 0.08627451, 0.08627451));
        context.fillRect({ 0, 0, columns * cellWidth, rows * cellHeight });
        TextAttributes label;
        label.font = Font::systemFontOfSize(9);
        label.foregroundColor = Color::sRGB(0.6666667, 0.6666667, 0.69803923);
        label.alignment = TextAlignment::center;
        label.lineBreakMode = LineBreakMode::byCharWrapping;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const double x = static_cast<double>(i % columns) * cellWidth;
            const double y = static_cast<double>(i / columns) * cellHeight;
            // A slightly lighter well shows where each image's bounds are.
            context.setFillColor(Color::sRGB(0.16078432, 0.16078432, 0.16078432));
            context.fillRect({ x + 4, y + 4, cellWidth - 8, cellHeight - labelHeight - 4 });
            if (const auto& image = items[i].image) {
                Size size = image->size();
                // The largest factor that fits the image within 138 by 66 points. A 16×16 image
                // gives min(8.625, 4.125) = 4.125, so the doubling below applies and it is drawn
                // at 32×32.
                const double room
                    = std::min((cellWidth - 12) / size.width, (cellHeight - labelHeight - 10) / size.height);
                // Small images are shown at twice their size so their drawing can be judged.
                const double factor = std::min(room, size.width <= 32 ? 2.0 : 1.0);
                size = { size.width * factor, size.height * factor };
                // Centred across the whole cell width, and vertically within the 72-point well
                // that starts 4 points down.
                image->drawInRect({ x + (cellWidth - size.width) / 2,
                    y + 4 + (cellHeight - labelHeight - 4 - size.height) / 2, size.width, size.height });
            }
            // "Group.member" on two lines keeps long member names whole.
            std::string text = items[i].label;
            // Only the first dot is replaced, so "A.b.c" becomes "A" over "b.c".
            if (const auto dot = text.find('.'); dot != std::string::npos)
                text[dot] = '\n';
            drawInRect(text, { x + 2, y + cellHeight - labelHeight, cellWidth - 4, labelHeight }, label);
        }
    }
    // The context's scope has already closed here. A failed encoding gives nothing and writes no
    // file.
    const auto png = bitmap.encode(qt::Bitmap::FileFormat::png);
    if (!png)
        return std::nullopt;
    std::error_code error;
    // Errors creating the folder are ignored here; they surface as a failed write below.
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    if (!out)
        return std::nullopt;
    // The bitmap is returned so tests can inspect the pixels that were written.
    return bitmap;
}
