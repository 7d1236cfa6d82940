/*
 * Renders each window and dialog of the library onto a single 1260 by 800 sheet and snapshots it
 * at 2x. The snapshot is saved as an artefact, and a few colours in it are checked. Ordinary
 * windows are drawn through `place`, which renders their content and lays it on the sheet as an
 * image view. The modal confirm alert is caught by `PictureRunner`, which is installed only around
 * that call, so the alert's window is drawn without ever running. The floating confirmation is
 * shown inside a host view on the sheet itself.
 */
#include "VURIV/WidgetBundle.hpp"
#include "VURIV/Windows/Dialogs/ConfirmDialog.hpp"
#include "VURIV/Windows/Dialogs/ErrorDialog.hpp"
#include "VURIV/Windows/Dialogs/FloatingConfirmDialog.hpp"
#include "VURIV/Windows/Dialogs/NewVersionTitleWindowController.hpp"
#include "VURIV/Windows/Dialogs/OptionalInfoDialog.hpp"
#include "VURIV/Windows/Dialogs/ResponseOptionSetDialog.hpp"
#include "VURIV/Windows/SplashWindow/SplashViewController.hpp"
#include "VURIV/Windows/SplashWindow/SplashWindowController.hpp"

#include "Snapshot.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/ModalRunner.hpp"
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Testing/ScopedBackend.hpp"

#include <gtest/gtest.h>

using namespace platform;
using namespace VURIV;
using namespace VURIVTests;

namespace {

constexpr double width = 1260;
constexpr double height = 800;
constexpr double scale = 2;

unsigned probe(const qt::Bitmap& sheet, double x, double y)
{
    // Probe y counts points from the bottom, while bitmap rows count from the top. For example, y
    // = 46 gives row (800 − 46) × 2 − 1 = 1507; the −1 picks the pixel row just below the point.
    return rgbAt(sheet, int(x * scale), int((height - y) * scale) - 1);
}

unsigned rgb(const Color& color)
{
    // Each component is read as stored, with no colour-space conversion, times 255 and rounded;
    // for example, 0.2 gives 51 (0x33).
    auto channel = [](double v) { return unsigned(std::lround(v * 255)); };
    return channel(color.redComponent()) << 16 | channel(color.greenComponent()) << 8 | channel(color.blueComponent());
}

// A window's content as drawn, laid on the sheet with its bottom left at `origin`.
void place(View& sheet, Window& window, Point origin)
{
    // The scale is set before rendering so the content is drawn at the sheet's 2x scale.
    window.setBackingScaleFactor(scale);
    auto rep = window.renderContent();
    ASSERT_TRUE(rep);
    auto image = std::make_shared<Image>(rep->size());
    image->addRepresentation(rep);
    auto view = std::make_shared<ImageView>(Rect(origin, rep->size()));
    // Scaling each axis on its own makes the rendered image fill its view's frame.
    view->setImageScaling(ImageScaling::scaleAxesIndependently);
    view->setImage(image);
    sheet.addSubview(view);
}

// Draws the alert's window instead of running it, and answers its first button.
class PictureRunner : public ModalRunner {
public:
    // Holds the panel of the last alert so the test can draw it after `runModal` has returned.
    std::shared_ptr<Panel> window;
    ModalResponse runAlert(Alert& alert) override
    {
        window = alert.window();
        // The first button is answered at once, without running a modal loop, so `runModal`
        // returns straight away.
        return AlertResponse::firstButton;
    }
};

} // namespace

// Every window and dialog of the library, kept as Packages/VURIV/Artefacts/WindowsAndDialogsGallery.png.
TEST(WindowsAndDialogsGallery, ShowsEveryDialog)
{
    Application::shared();
    // Implicit animations are turned off so that each layer is drawn in its final state.
    Transaction::setDisableActions(true);
    auto sheet = std::make_shared<QRVKUI::LayerView>(Rect(0, 0, width, height));
    sheet->setBackgroundColor(Color::sRGB(0.32, 0.32, 0.34));

    // A titled parent window for the error dialog; the dialog is later ended on it as a sheet.
    auto parent = Window::make({ 0, 0, 900, 700 }, { StyleMask::titled });
    parent->makeKeyAndOrderFront();
    ErrorDialog::show("Export failed", "The bounce of \"Chorus 2\" stopped at 01:12:04:10.\nThe disk is full.",
        ConfirmDialog::Style::okCancel, nullptr, parent, Size(520, 340), false, nullptr);
    auto error = ErrorDialog::shared();
    place(*sheet, *error->window(), { 20, 440 });

    auto splash = SplashWindow::make();
    auto content = splash->viewController();
    content->setApplicationTitle("Muvola");
    content->setApplicationVersion("Version 4.2 (1180)");
    content->setApplicationIcon(QRVKUtils::applicationImage());
    content->showStatus("Loading sound libraries...");
    content->showProgress(0.6);
    place(*sheet, *splash->window(), { 580, 460 });

    auto runner = std::make_shared<PictureRunner>();
    {
        // The runner is in place only inside this block, so later code uses the usual backend.
        test::ScopedBackend installed(runner);
        ConfirmDialog::runModal("Replace the take?", "The recording on this lane is replaced.",
            ConfirmDialog::Style::yesNoCancel, AlertStyle::warning, nullptr, std::nullopt, std::nullopt, std::nullopt,
            "galleryAlert");
    }
    ASSERT_TRUE(runner->window);
    place(*sheet, *runner->window, { 20, 232 });

    auto info = DarkWindowController::make<OptionalInfoDialog>(
        std::string("OptionalInfoDialog"), widgetBundle(), DarkWindowController::darkModeGray());
    info->setMessageText("The tempo map of this take replaces the project's tempo map.");
    info->setDontShowAgain(true);
    place(*sheet, *info->window(), { 20, 40 });

    auto title = NewVersionTitleWindowController::make();
    title->setValue("Mix B, louder drums");
    place(*sheet, *title->window(), { 470, 250 });

    auto options = ResponseOptionSetDialog::make();
    options->setString("Replace the markers of the take when it is moved?");
    options->setImage(nullptr);
    options->setOption(MUVBase::ResponseOptionSet::always);
    options->setConfirmString("Replace");
    options->setCancelString(std::nullopt);
    place(*sheet, *options->window(), { 470, 40 });

    auto host = std::make_shared<QRVKUI::LayerView>(Rect(930, 40, 320, 360));
    host->setBackgroundColor(Color::sRGB(0.2, 0.21, 0.22));
    sheet->addSubview(host);
    FloatingConfirmDialog::show(host, "Delete the 3 selected markers?", "Delete", std::nullopt, nullptr);

    const auto picture = snapshot(*sheet, scale);
    keepArtefact(picture, "WindowsAndDialogsGallery");
    // The dialogs are taken down only after the snapshot: first the floating confirmation, then
    // the error sheet, then its parent.
    FloatingConfirmDialog::close();
    parent->endSheet(error->window(), ModalResponse::abort);
    parent->close();

    // The dialogs' background is the dark grey they load their files with.
    const unsigned gray = rgb(DarkWindowController::darkModeGray());
    EXPECT_TRUE(near(probe(picture, 478, 46), gray)) << std::hex << probe(picture, 478, 46);
    EXPECT_TRUE(near(probe(picture, 24, 44), gray)) << std::hex << probe(picture, 24, 44);
    // The error dialog's rounded box lightens the grey a little.
    EXPECT_FALSE(near(probe(picture, 50, 740), gray, 2)) << std::hex << probe(picture, 50, 740);
    // The floating confirmation's box is grey 47 in the middle of its host, and the host shows around it.
    EXPECT_TRUE(near(probe(picture, 930 + 160, 40 + 180 + 50), 0x2f2f2f)) << std::hex << probe(picture, 1090, 270);
    // This point is 5 points inside the host's bottom-left corner, outside the confirmation box,
    // so the host colour shows.
    EXPECT_TRUE(near(probe(picture, 935, 45), rgb(Color::sRGB(0.2, 0.21, 0.22))));
    // The splash's rounded corner lets the sheet show through; inside, its band is the dark background.
    EXPECT_TRUE(near(probe(picture, 581, 461), 0x4c4c51, 12)) << std::hex << probe(picture, 581, 461);
    EXPECT_TRUE(near(probe(picture, 580 + 240, 460 + 4), rgb(MUVUtils::MUVColor::backgroundDarkColor())))
        << std::hex << probe(picture, 820, 464);
}
