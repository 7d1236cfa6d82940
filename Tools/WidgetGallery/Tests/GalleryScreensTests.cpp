// Each family's window drawn offscreen and kept as Tools/WidgetGallery/Artefacts/<family>.png in the
// build tree, for a person to look at against the product's colours.
#include "WidgetGallery/Gallery.hpp"

#include "VURIV/Buttons/GradientButton/GradientButtonGridView.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Windows/Dialogs/ResponseOptionSetDialog.hpp"

#include "Platform/AppKit/Alert.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/PopUpButton.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Testing/LabelFit.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

using namespace platform;

namespace {

std::filesystem::path artefacts()
{
    const auto folder = std::filesystem::canonical("/proc/self/exe").parent_path() / "Artefacts";
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

TEST(GalleryScreens, EveryFamilyDrawsItsWindowAndIsKept)
{
    Application::shared();
    VURIV::registerClasses();
    for (const auto& family : WidgetGallery::families()) {
        SCOPED_TRACE(family.name);
        auto gallery = WidgetGallery::GalleryWindow::make(family);
        const auto path = artefacts() / (family.name + ".png");
        EXPECT_TRUE(gallery->writeScreenshot(path.string()));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
    }
}

// Every label shows its whole text in the fonts the screen draws with, its captions and headings too.
TEST(GalleryScreens, EveryLabelShowsItsWholeText)
{
    Application::shared();
    VURIV::registerClasses();
    for (const auto& family : WidgetGallery::families()) {
        SCOPED_TRACE(family.name);
        auto gallery = WidgetGallery::GalleryWindow::make(family);
        for (const auto& label : test::labelsCutShort(*gallery->window()->contentView()))
            ADD_FAILURE() << label;
    }
}

// A person sees every widget whole: each lies inside its window, none on another, every button of
// the grid shows.
TEST(GalleryScreens, EveryWidgetLiesWholeInItsWindowAndOverlapsNoOther)
{
    Application::shared();
    VURIV::registerClasses();
    for (const auto& family : WidgetGallery::families()) {
        SCOPED_TRACE(family.name);
        auto gallery = WidgetGallery::GalleryWindow::make(family);
        auto content = gallery->window()->contentView();
        const Rect bounds = content->bounds();
        std::vector<std::pair<std::string, Rect>> placed;
        for (const auto& [name, view] : gallery->widgets()) {
            if (view->superview() != content)
                continue; // inside another widget
            const Rect frame = view->frame();
            EXPECT_TRUE(bounds.contains(frame)) << name << " reaches past the window";
            for (const auto& [other, otherFrame] : placed)
                EXPECT_FALSE(frame.intersection(otherFrame).has_value()) << name << " lies on " << other;
            placed.emplace_back(name, frame);
        }
        if (auto grid = gallery->widgetAs<VURIV::GradientButtonGridView>("grid"))
            for (const auto& button : grid->buttons())
                EXPECT_FALSE(button->isHidden()) << "a hidden grid button";
    }
}

namespace {

bool isAccent(const platform::qt::Bitmap& bitmap, int x, int y)
{
    const auto c = bitmap.colorAt(x, y);
    return c.blue > 0.75 && c.red < 0.25;
}

// The pixel at a point of a window's content (y up), at the picture's scale.
bool accentAt(platform::Window& window, const platform::qt::Bitmap& bitmap, platform::Point point)
{
    const double scale = bitmap.width() / window.contentView()->frame().width();
    const double height = window.contentView()->frame().height();
    return isAccent(bitmap, int(point.x * scale), int((height - point.y) * scale));
}

} // namespace

// The dialogs the gallery opens as sheets, drawn on their own and kept beside the families' screens:
// the response options' "Always" reads as a pop-up (its indicator), and the alert's default button
// stands out in the accent colour.
TEST(GalleryScreens, DialogsShowTheirPopUpIndicatorAndDefaultButton)
{
    Application::shared();
    VURIV::registerClasses();
    auto options = VURIV::ResponseOptionSetDialog::make();
    options->setString("Replace the markers of the take when it is moved?");
    options->setOption(MUVBase::ResponseOptionSet::always);
    auto window = options->window();
    ASSERT_TRUE(window);
    auto picture = window->renderContent();
    ASSERT_TRUE(picture);
    auto png = picture->representationUsingType(BitmapImageFileType::png);
    ASSERT_TRUE(png);
    std::ofstream(artefacts() / "dialog-responseOptions.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    auto popUp = options->responseOptionSetPopUpButton();
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->titleOfSelectedItem(), "Always");
    const Rect indicator = popUp->convertRectToView(
        static_cast<PopUpButtonCell&>(*popUp->cell()).indicatorRectForBounds(popUp->bounds()), nullptr);
    EXPECT_TRUE(accentAt(*window, picture->bitmap(), { indicator.minX() + 2, indicator.midY() }));

    auto alert = Alert::make();
    alert->setMessageText("Replace the take?");
    alert->setInformativeText("The recording on this lane is replaced.");
    auto replace = alert->addButtonWithTitle("Replace");
    auto cancel = alert->addButtonWithTitle("Cancel");
    alert->layout();
    auto alertWindow = alert->window();
    alertWindow->setAppearance(QRVKUtils::darkAppearance());
    auto alertPicture = alertWindow->renderContent();
    ASSERT_TRUE(alertPicture);
    auto alertPng = alertPicture->representationUsingType(BitmapImageFileType::png);
    ASSERT_TRUE(alertPng);
    std::ofstream(artefacts() / "dialog-alert.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(alertPng->data()), std::streamsize(alertPng->size()));
    auto inside = [](const Button& button) {
        const Rect r = button.convertRectToView(button.bounds(), nullptr);
        return Point { r.minX() + 5, r.midY() };
    };
    EXPECT_TRUE(accentAt(*alertWindow, alertPicture->bitmap(), inside(*replace)));
    EXPECT_FALSE(accentAt(*alertWindow, alertPicture->bitmap(), inside(*cancel)));
}

namespace {

// A view's rectangle in the window's picture: pixels from the picture's top left, and the pixels a
// point.
struct PictureArea {
    int left, right, top, bottom;
    double scale;
};

PictureArea pictureArea(const platform::Window& window, const platform::qt::Bitmap& bitmap, const View& view)
{
    const double scale = bitmap.width() / window.contentView()->frame().width();
    const Rect r = view.convertRectToView(view.bounds(), nullptr);
    const double height = window.contentView()->frame().height();
    return { int(std::ceil(r.minX() * scale)), int(std::floor(r.maxX() * scale)),
        int(std::ceil((height - r.maxY()) * scale)), int(std::floor((height - r.minY()) * scale)), scale };
}

// How far apart two pixels are, in the largest of their channels (0 to 1).
double difference(const platform::qt::Bitmap& bitmap, int x1, int y1, int x2, int y2)
{
    const auto a = bitmap.colorAt(x1, y1), b = bitmap.colorAt(x2, y2);
    return std::max({ std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue) });
}

// The picture columns inside a view (clear of its two right-hand pixels, where a last column's own
// edge lies) that hold a line running down the view: a pixel that stands apart from
// its neighbours on both sides in most rows (a selected row may cover it).
std::vector<int> verticalLinesInside(
    const platform::Window& window, const platform::qt::Bitmap& bitmap, const View& view)
{
    const auto area = pictureArea(window, bitmap, view);
    const int left = area.left + 1, right = area.right - 3, top = area.top, bottom = area.bottom;
    std::vector<int> lines;
    for (int x = left + 1; x < right - 1; ++x) {
        int apart = 0;
        for (int y = top; y < bottom; ++y)
            if (difference(bitmap, x, y, x - 1, y) > 0.04 && difference(bitmap, x, y, x + 1, y) > 0.04)
                ++apart;
        if (apart >= (bottom - top) * 6 / 10)
            lines.push_back(x);
    }
    return lines;
}

} // namespace

// A kit table of one column draws no column line through its rows: the column spans the table.
TEST(GalleryScreens, KitTablesDrawNoColumnLineThroughTheirRows)
{
    Application::shared();
    VURIV::registerClasses();
    auto gallery = WidgetGallery::GalleryWindow::make(*WidgetGallery::familyNamed("tables"));
    auto window = gallery->window();
    auto picture = window->renderContent();
    ASSERT_TRUE(picture);
    for (const char* name : { "kitTable", "kitTableUnemphasized" }) {
        SCOPED_TRACE(name);
        auto table = gallery->widget(name);
        ASSERT_TRUE(table);
        EXPECT_EQ(verticalLinesInside(*window, picture->bitmap(), *table), std::vector<int>());
    }
}

namespace {

// The middle, in points from the view's top, of the rows of a view where the picture shows anything
// but the window's ground; nothing where it shows only ground.
std::optional<double> inkMiddle(const platform::Window& window, const platform::qt::Bitmap& bitmap, const View& view)
{
    const auto [left, right, top, bottom, scale] = pictureArea(window, bitmap, view);
    // The ground just left of the view.
    const int groundX = std::max(0, left - 2);
    std::optional<int> first, last;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (difference(bitmap, x, y, groundX, y) > 0.15) {
                first = first.value_or(y);
                last = y;
                break;
            }
    if (!first)
        return std::nullopt;
    return ((*first + *last + 1) / 2.0 - top) / scale;
}

} // namespace

// The HUD close glyph sits level with the panel buttons' glyphs beside it, the other close glyph among them.
TEST(GalleryScreens, TheHUDCloseGlyphIsLevelWithItsRow)
{
    Application::shared();
    VURIV::registerClasses();
    auto gallery = WidgetGallery::GalleryWindow::make(*WidgetGallery::familyNamed("buttons"));
    auto window = gallery->window();
    auto picture = window->renderContent();
    ASSERT_TRUE(picture);
    auto hudClose = gallery->widget("hudClose");
    auto neighbour = gallery->widget("panelClose");
    ASSERT_TRUE(hudClose && neighbour);
    ASSERT_EQ(hudClose->frame().minY(), neighbour->frame().minY()) << "not in one row";
    const auto close = inkMiddle(*window, picture->bitmap(), *hudClose);
    const auto other = inkMiddle(*window, picture->bitmap(), *neighbour);
    ASSERT_TRUE(close && other) << "a glyph is not drawn";
    EXPECT_NEAR(*close, *other, 2);
}

namespace {

// How many pixels of a picture's area stand clearly apart from the area's commonest pixel, its ground.
int inkPixelsInside(const platform::qt::Bitmap& bitmap, const PictureArea& area)
{
    const auto key = [](const platform::qt::Rgba& c) {
        return std::array<int, 3> { int(c.red * 255 + 0.5), int(c.green * 255 + 0.5), int(c.blue * 255 + 0.5) };
    };
    std::map<std::array<int, 3>, int> counts;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            ++counts[key(bitmap.colorAt(x, y))];
    if (counts.empty())
        return 0;
    const auto ground = std::max_element(counts.begin(), counts.end(),
        [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    int ink = 0;
    for (const auto& [colour, count] : counts)
        if (std::max({ std::abs(colour[0] - ground[0]), std::abs(colour[1] - ground[1]),
                std::abs(colour[2] - ground[2]) })
            > 0.4 * 255)
            ink += count;
    return ink;
}

} // namespace

// Text a view draws in its own colour reads on its ground in the gallery's dark look and in the light
// one: the base slider's value, the range slider's values and the keywords.
TEST(GalleryScreens, TextsReadInTheDarkAndTheLightLook)
{
    Application::shared();
    VURIV::registerClasses();
    struct Case {
        const char* family;
        const char* widget;
        double rightmost; // points of the widget, from its right, that hold the text
    };
    for (const bool dark : { true, false })
        for (const Case c : { Case { "sliders", "baseSlider", 22 }, Case { "sliders", "rangeSlider", 40 },
                 Case { "text", "keywordView", 1e9 } }) {
            SCOPED_TRACE(std::string(c.widget) + (dark ? ", dark" : ", light"));
            auto gallery = WidgetGallery::GalleryWindow::make(*WidgetGallery::familyNamed(c.family));
            auto window = gallery->window();
            if (!dark) {
                window->setAppearance(Appearance::named(Appearance::aquaName));
                window->setBackgroundColor(Color::controlBackgroundColor());
            }
            auto picture = window->renderContent();
            ASSERT_TRUE(picture);
            auto view = gallery->widget(c.widget);
            ASSERT_TRUE(view);
            auto area = pictureArea(*window, picture->bitmap(), *view);
            // Of a slider, only where its value shows, right of the bar.
            area.left = std::max(area.left, area.right - int(c.rightmost * area.scale));
            EXPECT_GT(inkPixelsInside(picture->bitmap(), area), 8);
        }
}
