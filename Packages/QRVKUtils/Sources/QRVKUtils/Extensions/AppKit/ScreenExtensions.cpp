#include "QRVKUtils/Extensions/AppKit/ScreenExtensions.hpp"

#include <algorithm>
#include <charconv>

namespace QRVKUtils {

namespace {

    // The shortest text that reads back as the same value, with at least one digit after the point.
    std::string decimal(double value)
    {
        char buffer[64];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        std::string text(buffer, error == std::errc() ? end : buffer);
        if (text.find_first_of(".en") == std::string::npos)
            text += ".0";
        return text;
    }

    std::string describe(const platform::Rect& rect)
    {
        // Built from a string, not a literal prepended to one: GCC 12 warns falsely (-Wrestrict) on the latter.
        return std::string("(") + decimal(rect.minX()) + ", " + decimal(rect.minY()) + ", " + decimal(rect.width())
            + ", " + decimal(rect.height()) + ")";
    }

} // namespace

std::string readableDescription(const platform::Screen& screen)
{
    std::string text = screen.localizedName();
    auto main = platform::Screen::main();
    if (main && *main == screen)
        text += " (Main \xF0\x9F\x96\xA5)";
    text += ", frame: " + describe(screen.frame());
    text += ", visible: " + describe(screen.visibleFrame());
    text += ", Refresh Rate: " + std::to_string(screen.maximumFramesPerSecond());
    text += " hz, Interval: " + decimal(screen.maximumRefreshInterval());
    return text;
}

std::shared_ptr<platform::Screen> menubarScreen()
{
    auto screens = platform::Screen::screens();
    return screens.empty() ? nullptr : screens.front();
}

std::shared_ptr<platform::Screen> bestScreen()
{
    auto screens = platform::Screen::screens();
    return screens.empty() ? platform::Screen::main() : screens.front();
}

platform::Rect clamp(const platform::Screen& screen, const platform::Rect& windowRect)
{
    const platform::Rect f = screen.visibleFrame();
    const platform::Rect& r = windowRect;
    const double fittedWidth = std::min(r.width(), f.width());
    const double fittedHeight = std::min(r.height(), f.height());
    double x = f.minX() <= r.minX() ? r.minX() : f.minX();
    double y = f.minY() <= r.minY() ? r.minY() : f.minY();
    // The room is measured to the visible frame's far edges, so screens that do not start at 0
    // (or a dock along the left or bottom) leave the right amount.
    double width = std::min(fittedWidth, f.maxX() - r.minX());
    double height = std::min(fittedHeight, f.maxY() - r.minY());
    if (width < 30) {
        width = fittedWidth;
        x = f.minX();
    }
    if (height < 30) {
        height = fittedHeight;
        y = f.minY();
    }
    return { x, y, width, height };
}

std::shared_ptr<platform::Screen> screenAt(platform::Point point)
{
    for (auto& screen : platform::Screen::screens())
        if (screen->visibleFrame().contains(point))
            return screen;
    return nullptr;
}

} // namespace QRVKUtils
