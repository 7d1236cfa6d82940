#include "VURIV/Controls/Progress/CircularProgressControl.hpp"
#include "VURIV/Controls/Progress/HorizontalProgressControl.hpp"
#include "VURIV/Controls/Progress/ProgressPanelControl.hpp"
#include "VURIV/Controls/Progress/StatusNotfication/FloatingStatusGroup.hpp"
#include "VURIV/Controls/Progress/StatusNotfication/ModalProgress.hpp"
#include "VURIV/Controls/TextFields/MUVComboBox.hpp"
#include "VURIV/Controls/TextFields/MUVTextField.hpp"
#include "VURIV/Controls/TextFields/RecentMenuSearchField.hpp"
#include "VURIV/Controls/TextFields/TempoTextField.hpp"
#include "VURIV/Controls/TextViews/KeywordTextView.hpp"

#include "Snapshot.hpp"

#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include <gtest/gtest.h>

using namespace platform;
using namespace VURIV;
using namespace VURIVTests;

namespace {

constexpr double width = 960;
constexpr double height = 700;
constexpr double scale = 2;

// A pixel of the sheet at a point of the sheet (y up).
unsigned probe(const qt::Bitmap& sheet, double x, double y)
{
    return rgbAt(sheet, int(x * scale), int((height - y) * scale));
}

template <class T> std::shared_ptr<T> place(View& sheet, std::shared_ptr<T> view)
{
    sheet.addSubview(view);
    return view;
}

} // namespace

// The progress family and the text-entry widgets in their states, kept as
// Packages/VURIV/Artefacts/ProgressAndTextGallery.png.
TEST(ProgressAndTextGallery, ShowsEveryWidgetInItsStates)
{
    Transaction::setDisableActions(true);
    auto sheet = std::make_shared<QRVKUI::LayerView>(Rect(0, 0, width, height));
    sheet->setBackgroundColor(Color::sRGB(0.1, 0.1, 0.1));
    sheet->setAppearance(QRVKUtils::darkAppearance()); // as the library's windows are

    // Rings at 0, 0.25, 0.6 and 1, and the cancelable ring.
    const double ringProgress[] = { 0, 0.25, 0.6, 1 };
    for (int i = 0; i < 4; ++i)
        place(*sheet, std::make_shared<CircularProgressControl>(Rect(20 + i * 60, height - 60, 40, 40)))
            ->setProgress(ringProgress[i]);
    place(*sheet, CircularProgressCancelableControl::make(Rect(260, height - 55, 30, 30)))->setProgress(0.5);

    // Bars at 0, 0.3 and 1, and an indeterminate one.
    const double barProgress[] = { 0, 0.3, 1, 0.6 };
    for (int i = 0; i < 4; ++i) {
        // The bar's layer is sized by the control's first size change.
        auto bar = place(*sheet, std::make_shared<HorizontalProgressControl>());
        bar->setFrame(Rect(20 + i * 220, height - 100, 200, 6));
        bar->setProgress(barProgress[i]);
        bar->setIndeterminate(i == 3);
    }

    // Panels without and with cancelling.
    auto plain = place(*sheet, ProgressPanelControl::make(Rect(20, height - 200, 439, 72)));
    plain->update(0.4, std::string("Rendering audio..."), nullptr);
    auto cancelable = place(*sheet, ProgressPanelControl::make(Rect(480, height - 200, 439, 72)));
    cancelable->setAllowCancel(true);
    cancelable->update(0.75, std::string("Bouncing 3 regions"), nullptr);

    // Floating notifications stacked over a host.
    auto host = place(*sheet, std::make_shared<QRVKUI::LayerView>(Rect(20, 20, 460, 290)));
    host->setBackgroundColor(Color::sRGB(0.3, 0.35, 0.45));
    auto group = std::make_shared<FloatingStatusGroup>();
    group->startFloatingProgress(host, std::string("one"), std::string("Importing project"), nullptr, nullptr);
    group->startFloatingProgress(host, std::string("two"), std::nullopt, nullptr, [] {});
    group->startFloatingProgress(host, std::string("three"), std::string("Waiting"), nullptr, true, nullptr);
    group->dialogs()[0]->setProgress(0.2);
    group->dialogs()[1]->setProgress(0.65);

    // Text entry.
    auto quiet = place(*sheet, MUVTextField::make(Rect(500, 250, 200, 24)));
    quiet->setStringValue("Kick");
    auto focused = place(*sheet, MUVTextField::make(Rect(720, 250, 200, 24)));
    focused->setStringValue("Snare");
    focused->setIsFocused(true);
    place(*sheet, std::make_shared<TempoTextField>(Rect(500, 210, 100, 22)))->setStringValue("120.5");
    auto search = place(*sheet, std::make_shared<RecentMenuSearchField>(Rect(620, 210, 200, 22)));
    search->setPlaceholderString("Search sounds");
    auto combo = place(*sheet, std::make_shared<MUVComboBox>(Rect(500, 170, 150, 24)));
    combo->addItemsWithObjectValues({ Value(std::string("Drums")), Value(std::string("Bass")) });
    combo->selectItem("bass", true);
    place(*sheet, std::make_shared<MUVTextView>(Rect(500, 60, 200, 90)))
        ->setPlaceholderString(std::string("Describe the cue"));
    place(*sheet, std::make_shared<KeywordTextView>(Rect(720, 60, 200, 90)))->setString("drums, kick, 808");

    const auto picture = snapshot(*sheet, scale);
    keepArtefact(picture, "ProgressAndTextGallery");
    Transaction::setDisableActions(false);

    // The quarter ring: lit between 12 and 3 o'clock, the track elsewhere.
    const double cx = 100, cy = height - 40;
    EXPECT_TRUE(near(probe(picture, cx + 12.7, cy + 12.7), 0xffffff, 40))
        << std::hex << probe(picture, cx + 12.7, cy + 12.7);
    EXPECT_TRUE(near(probe(picture, cx - 12.7, cy - 12.7), 0x555555, 20))
        << std::hex << probe(picture, cx - 12.7, cy - 12.7);
    // The empty ring shows only its track at the top.
    EXPECT_TRUE(near(probe(picture, 40, height - 22), 0x555555, 20));
    // The 30 % bar: filled at 20 % of its width, track at 70 %.
    EXPECT_FALSE(near(probe(picture, 240 + 40, height - 97), probe(picture, 240 + 140, height - 97), 20));
    // Panel background.
    EXPECT_TRUE(near(probe(picture, 20 + 200, height - 200 + 8), 0x2f2f2f, 4));
    // The top floating panel 32 points under the host's top, the next one 2 points lower.
    const double panelX = 20 + 10 + 200;
    EXPECT_TRUE(near(probe(picture, panelX, 20 + 290 - 32 - 4), 0x2f2f2f, 6));
    EXPECT_TRUE(near(probe(picture, panelX, 20 + 290 - 28), probe(picture, 25, 25), 6));
    EXPECT_FALSE(near(probe(picture, panelX, 20 + 42 + 144 - 1), 0x2f2f2f, 6)); // the gap
    EXPECT_TRUE(near(probe(picture, panelX, 20 + 42 + 70 + 8), 0x2f2f2f, 6));
    // The focused field has a border where the other has none.
    EXPECT_FALSE(near(probe(picture, 720 + 100, 250 + 23.75), probe(picture, 500 + 100, 250 + 23.75), 10));
}

// The modal progress window, kept as Packages/VURIV/Artefacts/ModalProgress.png.
TEST(ProgressAndTextGallery, ModalProgressWindow)
{
    auto parent = Window::make(Rect(100, 100, 700, 400), { StyleMask::titled });
    parent->makeKeyAndOrderFront();
    auto progress = ModalProgress::make();
    progress->startModalProgress(parent, std::string("Exporting stems"), nullptr, [] {});
    progress->updateModalProgress({ std::string("Exporting stems"), 55 });
    Transaction::setDisableActions(true);
    const auto picture = snapshot(*progress->window()->contentView(), scale);
    Transaction::setDisableActions(false);
    keepArtefact(picture, "ModalProgress");
    EXPECT_TRUE(near(rgbAt(picture, 100 * 2, 6 * 2), 0x2f2f2f, 4));
    progress->stopModalProgress();
    parent->close();
    test::spinMainLoop(0.01);
}
