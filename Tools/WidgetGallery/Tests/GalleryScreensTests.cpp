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
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Testing/LabelFit.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
