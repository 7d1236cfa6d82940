/*
 * Draws views into bitmaps, keeps them as PNG files beside the test program, and reads and
 * compares pixel colours.
 */
#include "Platform/Testing/Snapshot.hpp"

#include "Platform/Graphics/ImageRep.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform::test {

qt::Bitmap snapshot(View& view, double scale)
{
    const Rect bounds = view.bounds();
    // Pixel sizes round up: a view 10.5 points wide gives 21 pixels at scale 2 and 11 at scale 1.
    auto rep = BitmapImageRep::make(int(std::ceil(bounds.width() * scale)), int(std::ceil(bounds.height() * scale)));
    if (!rep)
        return {};
    // The rep keeps the view's size in points, so the view draws in points onto the scaled pixels.
    rep->setSize(bounds.size);
    view.cacheDisplayInRect(bounds, *rep);
    return rep->bitmap();
}

std::string keepArtefact(const qt::Bitmap& bitmap, const std::string& name)
{
    namespace fs = std::filesystem;
    // The folder lies beside the running executable, which is found through /proc/self/exe.
    const fs::path folder = fs::canonical("/proc/self/exe").parent_path() / "Artefacts";
    fs::create_directories(folder);
    const fs::path path = folder / (name + ".png");
    // If encoding fails, no file is written, but the path is still returned.
    if (auto data = bitmap.encode(qt::Bitmap::FileFormat::png)) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
    }
    return path.string();
}

unsigned rgbAt(const qt::Bitmap& bitmap, int x, int y)
{
    const auto c = bitmap.colorAt(x, y);
    auto channel = [](double v) { return unsigned(std::lround(v * 255)); };
    // Each channel goes from 0...1 to 0...255, rounded: red 1, green 0.5 and blue 0 give 0xff8000.
    return channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

unsigned alphaAt(const qt::Bitmap& bitmap, int x, int y)
{
    return unsigned(std::lround(bitmap.colorAt(x, y).alpha * 255));
}

bool near(unsigned a, unsigned b, int tolerance)
{
    // Compares the red, green and blue bytes one at a time; any byte beyond the tolerance fails.
    for (int shift : { 16, 8, 0 })
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance)
            return false;
    return true;
}

bool near(const Color& color, double red, double green, double blue)
{
    return std::abs(color.redComponent() - red) < 0.02 && std::abs(color.greenComponent() - green) < 0.02
        && std::abs(color.blueComponent() - blue) < 0.02;
}

} // namespace platform::test
