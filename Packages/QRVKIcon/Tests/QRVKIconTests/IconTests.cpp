/*
 * Checks each Icon's images against the SVG files in the bundle directory, pixel by pixel at 48 ×
 * 48. The light scheme falls back to the dark file where it has none, and a repeated lookup gives
 * the same shared image. States other than off and on give nothing, and image() follows the
 * application's appearance. allCases lists and replaces as declared. A last test draws every icon
 * in both schemes onto a PNG contact sheet under the artefact directory.
 */
#include "QRVKIcon/Icon.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/StringDrawing.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unordered_set>

using namespace QRVKIcon;
using platform::ControlStateValue;

namespace {

const ControlStateValue off = ControlStateValue::off;
const ControlStateValue on = ControlStateValue::on;

// Renders at 48 × 48 pixels, twice the 24-point size, so both sides of a comparison share one
// resolution; gives nothing where the image can't be rendered.
std::optional<platform::qt::Bitmap> pixels(const platform::Image& image)
{
    return image.bitmapForPixelSize(48, 48);
}

// False when either image fails to render, so a missing rendering fails the comparison rather than
// passing it.
bool samePixels(const platform::Image& a, const platform::Image& b)
{
    const auto x = pixels(a), y = pixels(b);
    if (!x || !y)
        return false;
    for (int row = 0; row < 48; ++row)
        for (int column = 0; column < 48; ++column)
            if (x->pixel(column, row) != y->pixel(column, row))
                return false;
    return true;
}

std::shared_ptr<platform::Image> resource(const std::string& name)
{
    // Loads a reference by name, e.g. "dark-transport-play-off" opens dark-transport-play-off.svg
    // in the bundle directory.
    return platform::Image::contentsOfFile(std::filesystem::path(MUV_QRVKICON_BUNDLE) / (name + ".svg"));
}

} // namespace

TEST(Icon, EachIconShowsItsSchemesImageAndTheLightSchemeFallsBackToTheDark)
{
    // Each case names the file each scheme should show. autoNext names its dark file for both, as
    // the light scheme has none. The panel icon uses one file for both schemes, minimize when off
    // and maximize when on.
    struct Case {
        Icon icon;
        const char* light;
        const char* dark;
    };
    const Case cases[] {
        { Icon::play(off), "light-transport-play-off", "dark-transport-play-off" },
        { Icon::play(on), "light-transport-play-on", "dark-transport-play-on" },
        { Icon::rewindAll(off), "light-transport-rewind-all-off", "dark-transport-rewind-all-off" },
        { Icon::rewindAll(on), "light-transport-rewind-all-on", "dark-transport-rewind-all-on" },
        { Icon::loop(off), "light-transport-loop-off", "dark-transport-loop-off" },
        { Icon::loop(on), "light-transport-loop-on", "dark-transport-loop-on" },
        { Icon::autoNext(off), "dark-transport-auto-next-off", "dark-transport-auto-next-off" },
        { Icon::autoNext(on), "dark-transport-auto-next-on", "dark-transport-auto-next-on" },
        { Icon::horizontalPanelMinimize(off), "horizontal-panel-minimize", "horizontal-panel-minimize" },
        { Icon::horizontalPanelMinimize(on), "horizontal-panel-maximize", "horizontal-panel-maximize" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dark);
        const auto light = c.icon.image(ColorScheme::light);
        const auto dark = c.icon.image(ColorScheme::dark);
        // Stops this test at the first missing image, before the dereferences below.
        ASSERT_TRUE(light && dark);
        EXPECT_EQ(light->size(), (platform::Size { 24, 24 }));
        EXPECT_TRUE(samePixels(*light, *resource(c.light)));
        EXPECT_TRUE(samePixels(*dark, *resource(c.dark)));
        // A second lookup must return the very same pointer, so images are built once and shared.
        EXPECT_EQ(c.icon.image(ColorScheme::dark), dark) << "tables are made once";
        // Pointers are equal exactly where both schemes name the same file, e.g. autoNext and the
        // panel icon, but not play.
        EXPECT_EQ(light == dark, std::string(c.light) == c.dark) << "a fallback is the dark table's own image";
    }
    // Off and on differ, and so do the two schemes where both have an image.
    EXPECT_FALSE(samePixels(*Icon::play(off).image(ColorScheme::dark), *Icon::play(on).image(ColorScheme::dark)));
    EXPECT_FALSE(samePixels(*Icon::loop(on).image(ColorScheme::light), *Icon::loop(on).image(ColorScheme::dark)));
}

TEST(Icon, AStateOtherThanOffOrOnHasNoImage)
{
    // Mixed and the raw state 2 are neither off nor on, so each lookup must give a null pointer.
    EXPECT_FALSE(Icon::play(ControlStateValue::mixed).image(ColorScheme::light));
    EXPECT_FALSE(Icon::autoNext(ControlStateValue::mixed).image(ColorScheme::dark));
    EXPECT_FALSE(Icon::loop(ControlStateValue { 2 }).image(ColorScheme::dark));
}

TEST(Icon, ImageFollowsTheCurrentScheme)
{
    auto application = platform::Application::shared();
    const auto saved = application->appearance();
    application->setAppearance(platform::Appearance::named(platform::Appearance::aquaName));
    // Under the aqua appearance image() must give the light lookup's very pointer, and under dark
    // aqua the dark one.
    EXPECT_EQ(Icon::play(on).image(), Icon::play(on).image(ColorScheme::light));
    application->setAppearance(platform::Appearance::named(platform::Appearance::darkAquaName));
    EXPECT_EQ(Icon::play(on).image(), Icon::play(on).image(ColorScheme::dark));
    application->setAppearance(saved);
}

TEST(Icon, AllCasesListsEachIconOffThenOnAndCanBeReplaced)
{
    const std::vector<Icon> expected { Icon::play(off), Icon::play(on), Icon::rewindAll(off), Icon::rewindAll(on),
        Icon::loop(off), Icon::loop(on), Icon::autoNext(off), Icon::autoNext(on), Icon::horizontalPanelMinimize(off),
        Icon::horizontalPanelMinimize(on) };
    EXPECT_EQ(Icon::allCases(), expected);
    // Ten entries surviving in the set show that equality tells every kind and state apart and
    // that the hash agrees with it.
    const std::unordered_set<Icon> distinct(expected.begin(), expected.end());
    EXPECT_EQ(distinct.size(), expected.size());
    EXPECT_NE(Icon::play(off), Icon::play(on));
    EXPECT_NE(Icon::play(on), Icon::loop(on));

    const auto saved = Icon::allCases();
    // allCases returns a reference to the stored list, so assigning through it replaces the list
    // for every caller. It is put back at once so later tests, such as the contact sheet, see the
    // full list.
    Icon::allCases() = { Icon::loop(on) };
    EXPECT_EQ(Icon::allCases(), std::vector<Icon> { Icon::loop(on) });
    Icon::allCases() = saved;
}

TEST(Icon, ContactSheetOfBothSchemes)
{
    // One row per scheme on its own control background, every icon off then on.
    constexpr double cell = 56, scale = 2;
    const auto& icons = Icon::allCases();
    // With ten icons the bitmap is 10 × 56 × 2 = 1120 by 2 × 56 × 2 = 224 pixels; drawing below is
    // in points.
    platform::qt::Bitmap bitmap(static_cast<int>(icons.size() * cell * scale), static_cast<int>(2 * cell * scale));
    {
        // Scale 2 maps each point to two pixels. The context and its current scope end with this
        // block, before the bitmap is encoded.
        platform::GraphicsContext context(bitmap, scale, true);
        platform::GraphicsContext::CurrentScope current(context);
        platform::TextAttributes label;
        label.font = platform::Font::systemFontOfSize(7);
        label.alignment = platform::TextAlignment::center;
        // Row 0 is dark and row 1 light; each ground is the grey ColorSchemeTests expects from
        // controlBackgroundColor in that scheme.
        const std::pair<ColorScheme, platform::Color> rows[] {
            { ColorScheme::dark, platform::Color::sRGB(0.27284777f, 0.27284777f, 0.27284777f) },
            { ColorScheme::light, platform::Color::sRGB(0.89744025f, 0.89744025f, 0.89744025f) },
        };
        for (std::size_t row = 0; row < 2; ++row) {
            const auto& [scheme, ground] = rows[row];
            context.setFillColor(ground);
            context.fillRect({ 0, row * cell, icons.size() * cell, cell });
            label.foregroundColor = scheme == ColorScheme::dark ? platform::Color::sRGB(0.8, 0.8, 0.82)
                                                                : platform::Color::sRGB(0.25, 0.25, 0.27);
            for (std::size_t i = 0; i < icons.size(); ++i) {
                // Each cell is 56 points wide: the icon is drawn 40 × 40, 8 points in and 4 down,
                // and an icon with no image leaves only its label.
                if (const auto image = icons[i].image(scheme))
                    image->drawInRect({ i * cell + 8, row * cell + 4, 40, 40 });
                // The label sits in a 12-point strip 44 points down the cell, centred by the
                // attributes.
                platform::drawInRect(
                    icons[i].state == on ? "on" : "off", { i * cell, row * cell + 44, cell, 12 }, label);
            }
        }
    }
    const auto png = bitmap.encode(platform::qt::Bitmap::FileFormat::png);
    ASSERT_TRUE(png);
    const auto file = std::filesystem::path(MUV_ARTEFACT_DIR) / "QRVKIconTransport.png";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
    ASSERT_TRUE(std::filesystem::exists(file));
    // Pixel probes: the light row's ground is light, the dark row's ground dark.
    EXPECT_LT(bitmap.pixel(2, 2) & 0xFF, 0x80u);
    // The low byte of pixel (2, 2), inside the dark row, must be below 0x80. Pixel row 56 × 2 + 2
    // = 114 lies inside the light row, whose low byte must exceed 0xC0.
    EXPECT_GT(bitmap.pixel(2, static_cast<int>(cell * scale) + 2) & 0xFF, 0xC0u);
}
