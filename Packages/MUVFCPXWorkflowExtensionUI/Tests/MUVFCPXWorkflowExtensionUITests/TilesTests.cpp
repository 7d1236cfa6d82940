/*
 * Tests for the extension's tiles and search panel, driven through their controllers as the views
 * would drive them. DragInView lights up while active. A DragOutActionView's controller moves
 * through idle, loading, draggable and dragging, and each mode picks the tile's title, icon and
 * buttons. A SearchActionView either hands each typed change to its delegate as a trigger or sends
 * trimmed, non-empty text as a search. Its background takes Final Cut drags and gives the search
 * field back once a drag completes. The helpers above the tests build drags, read a button's
 * displayed image and make mouse events.
 */
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragInView.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragOutActionViewController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/InterfaceClasses.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/SearchActionViewController.hpp"

#include "MUVIcon/Zuvavu.hpp"
#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "VURIV/Views/DragTarget/DragOutView.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/AppKit/TextField.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace MUVFCPXWorkflowExtensionUI;
using namespace platform;
using Mode = DragOutActionViewController::Mode;
using Kind = VURIV::DragTargetEvent::Kind;

namespace {

// Delegate that keeps every string it receives, in arrival order, so a test can compare exactly
// what the controller delivered and how often.
struct Recorder : SearchActionViewControllerDelegate {
    std::vector<std::string> searches, triggers;
    void sendRemoteSearch(const std::string& string) override { searches.push_back(string); }
    void actionTrigger(SearchActionViewController&, const std::string& string) override { triggers.push_back(string); }
};

// Each call makes a new uniquely named pasteboard holding the text "<fcpxml/>" under Final Cut's
// general type, so cases never share pasteboard data; the source stays empty unless one is passed.
DraggingInfo fcpxmlDrag(std::weak_ptr<DraggingSource> source = {})
{
    auto pasteboard = Pasteboard::withUniqueName();
    pasteboard->declareTypes({ MUVUtils::PasteboardTypes::finalCutGeneralType() }, nullptr);
    const std::string xml = "<fcpxml/>";
    pasteboard->setDataForType(Data(xml.begin(), xml.end()), MUVUtils::PasteboardTypes::finalCutGeneralType());
    return DraggingInfo(pasteboard, source, DragOperation::copy, 1);
}

// Returns the image the button's image layer is actually drawing, not the button's image property;
// null when there is no layer or when the layer's contents variant holds something other than an
// Image.
std::shared_ptr<Image> shownImage(const ImageButton& button)
{
    if (!button.imageLayer())
        return nullptr;
    // get_if yields null rather than throwing when the contents hold another alternative.
    auto* image = std::get_if<std::shared_ptr<Image>>(&button.imageLayer()->contents());
    return image ? *image : nullptr;
}

// A mouse event of the given type at point (5, 5), with the remaining arguments left empty or
// zero.
std::shared_ptr<Event> mouse(EventType type)
{
    return Event::mouseEvent(type, { 5, 5 }, {}, 0, 0);
}

} // namespace

// A 200 × 100 zone centres its 20 × 20 logo: (200 − 20) / 2 = 90 across, 20 down. The title row
// spans the full width at y 50.
TEST(DragInView, LaysOutTheLogoAndTitleAndLightsUpWhenActive)
{
    auto zone = std::make_shared<DragInView>(Rect { 0, 0, 200, 100 });
    EXPECT_EQ(zone->imageLayer()->frame(), (Rect { 90, 20, 20, 20 }));
    EXPECT_EQ(zone->textLayer()->frame(), (Rect { 0, 50, 200, 14 }));
    EXPECT_TRUE(zone->registeredDraggedTypes().empty());
    // Reads the zone's image layer the same way shownImage reads a button's layer.
    auto shownLogo = [&] {
        auto* image = std::get_if<std::shared_ptr<Image>>(&zone->imageLayer()->contents());
        return image ? *image : nullptr;
    };
    ASSERT_TRUE(zone->image());
    ASSERT_TRUE(zone->alternativeImage());
    EXPECT_EQ(zone->image()->size(), (Size { 20, 20 }));
    EXPECT_EQ(zone->layer()->borderColor(), Color::calibratedRGB(0.42273474, 0.3658595, 0.18688792, 1));
    EXPECT_EQ(zone->textLayer()->foregroundColor(), MUVUtils::MUVColor::textColor());
    EXPECT_EQ(shownLogo(), zone->image());
    // Going active changes border, background, text colour and logo together. Going inactive
    // restores the medium background, the text colour and the plain logo.
    zone->setActive(true);
    EXPECT_EQ(zone->layer()->borderColor(), MUVUtils::MUVColor::secondaryColor());
    EXPECT_EQ(zone->layer()->backgroundColor(), MUVUtils::MUVColor::backgroundLightColor());
    EXPECT_EQ(zone->textLayer()->foregroundColor(), MUVUtils::MUVColor::secondaryColor());
    EXPECT_EQ(shownLogo(), zone->alternativeImage());
    zone->setActive(false);
    EXPECT_EQ(zone->layer()->backgroundColor(), MUVUtils::MUVColor::backgroundMediumColor());
    EXPECT_EQ(zone->textLayer()->foregroundColor(), MUVUtils::MUVColor::textColor());
    EXPECT_EQ(shownLogo(), zone->image());
}

// The changes vector records a mode only when it actually changes. It gets a single loading entry
// from two handleAction calls and a single dragging entry from two dragOutHandler calls.
TEST(DragOutActionView, ModesRetitleTheTileSwapTheButtonsAndDisablingDropsThePayload)
{
    auto tile = DragOutActionView::make(Rect { 0, 0, 124, 80 });
    auto& controller = *tile->controller();
    std::vector<Mode> changes;
    int actions = 0;
    controller.setModeChangedHandler([&](Mode mode) { changes.push_back(mode); });
    controller.setTitles({ { Mode::idle, "Bounce" }, { Mode::loading, "Loading..." }, { Mode::draggable, "Ready" },
        { Mode::dragging, "Drag to the timeline" } });
    // With no action handler set, the tile still moves to loading and shows that title.
    controller.handleAction(nullptr);
    EXPECT_EQ(controller.title(), "Loading...") << "no action handler: loading all the same";
    controller.setActionHandler([&] { ++actions; });
    controller.handleAction(nullptr);
    EXPECT_EQ(actions, 1);
    // A payload moves the tile to draggable, hides the action button, shows cancel and hands the
    // string to the drag-out view.
    controller.setData("file:///tmp/bounce.wav");
    EXPECT_EQ(controller.mode(), Mode::draggable);
    EXPECT_TRUE(controller.actionButton->isHidden());
    EXPECT_FALSE(controller.cancelButton->isHidden());
    EXPECT_EQ(controller.dragOutView->string(), "file:///tmp/bounce.wav");
    controller.dragOutView->dragOutHandler()();
    controller.dragOutView->dragOutHandler()();
    EXPECT_EQ(controller.titleField->stringValue(), "Drag to the timeline");
    EXPECT_EQ(changes, (std::vector<Mode> { Mode::loading, Mode::draggable, Mode::dragging }));

    // Disabling resets the tile to idle, drops the payload, dims the tile to 0.3 and disables the
    // action button. Enabling restores the alpha and the button.
    tile->setEnabled(false);
    EXPECT_EQ(controller.mode(), Mode::idle);
    EXPECT_FALSE(controller.dragOutView->string());
    EXPECT_EQ(tile->alphaValue(), 0.3);
    EXPECT_FALSE(controller.actionButton->isEnabled());
    tile->setEnabled(true);
    EXPECT_EQ(tile->alphaValue(), 1.0);
    EXPECT_TRUE(controller.actionButton->isEnabled());
}

TEST(DragOutActionView, EachModeShowsItsIconAndTheDragImageFallsBackToTheIdleIcon)
{
    auto tile = DragOutActionView::make(Rect { 0, 0, 124, 80 });
    auto& controller = *tile->controller();
    // Widths 8, 11, 14 and 17 make the four images distinct. EXPECT_EQ on shared_ptr compares
    // identity, so each check below names one exact image.
    auto icon = [](double grey) { return std::make_shared<Image>(Size { 8 + grey * 10, 8 }); };
    const auto idle = icon(0), loading = icon(0.3), draggable = icon(0.6), dragging = icon(0.9);

    // Without a dragging entry the icon shown now (the idle one) is what the drag shows.
    controller.setIcons({ { Mode::idle, idle }, { Mode::loading, loading }, { Mode::draggable, draggable } });
    // A new tile is in idle, so the idle icon is shown.
    EXPECT_EQ(controller.icon->image(), idle);
    EXPECT_EQ(controller.dragOutView->image(), idle);

    controller.setIcons({ { Mode::idle, idle }, { Mode::loading, loading }, { Mode::draggable, draggable },
        { Mode::dragging, dragging } });
    // Once a dragging entry exists, the drag image uses it even though the tile is not dragging.
    EXPECT_EQ(controller.dragOutView->image(), dragging);
    struct Case {
        Mode mode;
        std::shared_ptr<Image> shown;
    };
    // Dragging keeps the draggable look.
    for (const auto& c : { Case { Mode::loading, loading }, Case { Mode::draggable, draggable },
             Case { Mode::dragging, draggable }, Case { Mode::idle, idle } }) {
        // Each pass sets one mode and checks the tile's icon. The dragging case expects the
        // draggable image, not the dragging one.
        controller.setMode(c.mode);
        EXPECT_EQ(controller.icon->image(), c.shown) << int(c.mode);
    }
    // A mode without an entry shows nothing.
    controller.setIcons({ { Mode::idle, idle } });
    controller.setMode(Mode::loading);
    EXPECT_FALSE(controller.icon->image());
}

TEST(DragOutActionView, TheTileIsAGreyBorderedRoundedBackground)
{
    auto tile = DragOutActionView::make(Rect { 0, 0, 124, 80 });
    // Grey background, 1-point border and 6-point corners. The border colour matches the idle
    // border of DragInView above.
    EXPECT_EQ(tile->layer()->backgroundColor(), Color::calibratedRGB(0.19604227, 0.19604227, 0.19604227, 1));
    EXPECT_EQ(tile->layer()->borderWidth(), 1);
    EXPECT_EQ(tile->layer()->borderColor(), Color::calibratedRGB(0.42273474, 0.3658595, 0.18688792, 1));
    EXPECT_EQ(tile->layer()->cornerRadius(), 6);
    // The tile wraps exactly one subview, its controller's view.
    ASSERT_EQ(tile->subviews().size(), 1u);
    EXPECT_EQ(tile->subviews().front(), tile->controller()->view());
}

TEST(SearchActionView, TriggerModeHandsOverEveryChangeSearchModeOnlyNonEmptyText)
{
    auto view = SearchActionView::make(Rect { 0, 0, 384, 40 });
    auto& controller = *view->controller();
    auto recorder = std::make_shared<Recorder>();
    controller.setDelegate(recorder);
    // A new panel starts in trigger mode with the search button disabled.
    EXPECT_TRUE(controller.triggerMode());
    EXPECT_FALSE(controller.searchButton->isEnabled());
    controller.searchField->setStringValue("i");
    // The notification carries the search field as its object, with name and user info left empty.
    controller.controlTextDidChange(Notification { "", std::static_pointer_cast<Control>(controller.searchField), {} });
    // In trigger mode each change goes to actionTrigger at once and the field is cleared, ready
    // for the next key.
    EXPECT_EQ(recorder->triggers, std::vector<std::string> { "i" });
    EXPECT_EQ(controller.searchField->stringValue(), "");

    // The sender passed in decides the mode. Passing the search-mode button switches to search
    // mode, enables the search button and sets the search placeholder.
    controller.handleTriggerModeButton(controller.searchModeButton);
    EXPECT_FALSE(controller.triggerMode());
    EXPECT_TRUE(controller.searchButton->isEnabled());
    EXPECT_EQ(controller.searchField->placeholderString(), SearchActionViewController::searchText);
    // The field is empty here after the trigger cleared it, so nothing is sent. The empty-searches
    // check below covers this call as well.
    controller.search();
    // Blanks alone are no search; those around the words are no part of it (the field keeps them).
    controller.searchField->setStringValue("  \t ");
    controller.handleSearchButton(nullptr);
    EXPECT_TRUE(recorder->searches.empty());
    controller.searchField->setStringValue(" drums ");
    controller.handleSearchButton(nullptr);
    // " drums " is sent as "drums", while the field still shows the original spacing.
    EXPECT_EQ(recorder->searches, std::vector<std::string> { "drums" });
    EXPECT_EQ(controller.searchField->stringValue(), " drums ");
}

// Without a main application the panel is disabled: a mode switch then (preferences loading) must not
// bring the search button back to life.
TEST(SearchActionView, ADisabledPanelKeepsItsSearchButtonDisabledInSearchMode)
{
    auto view = SearchActionView::make(Rect { 0, 0, 384, 40 });
    auto& controller = *view->controller();
    view->setEnabled(false);
    // The search button is enabled only when the panel is enabled and the panel is in search mode.
    // Each step below flips one of the two.
    controller.setTriggerMode(false);
    EXPECT_FALSE(controller.searchButton->isEnabled());
    view->setEnabled(true);
    EXPECT_TRUE(controller.searchButton->isEnabled());
    controller.setTriggerMode(true);
    EXPECT_FALSE(controller.searchButton->isEnabled());
}

TEST(SearchActionView, ModeButtonsShowTheModeInTheirImagesAndAClickSwitchesIt)
{
    auto view = SearchActionView::make(Rect { 0, 0, 384, 40 });
    auto& controller = *view->controller();
    struct Case {
        std::shared_ptr<ImageButton> button;
        std::shared_ptr<Image> image, alternateImage;
    };
    // Each mode button has a 24 × 24 image at the layer's origin, the Zuvavu plain image and the
    // Zuvavu active image as its alternate.
    for (const auto& test :
        { Case { controller.searchModeButton, MUVIcon::Zuvavu::search(), MUVIcon::Zuvavu::searchActive() },
            Case { controller.triggerModeButton, MUVIcon::Zuvavu::triggers(), MUVIcon::Zuvavu::triggersActive() } }) {
        ASSERT_TRUE(test.button);
        EXPECT_EQ(test.button->imageSize(), (Size { 24, 24 }));
        EXPECT_EQ(test.button->image(), test.image);
        EXPECT_EQ(test.button->alternateImage(), test.alternateImage);
        ASSERT_TRUE(test.button->imageLayer());
        EXPECT_EQ(test.button->imageLayer()->frame(), (Rect { 0, 0, 24, 24 }));
    }
    // The panel starts in trigger mode, so the trigger button shows its active image and the
    // search button its plain one.
    EXPECT_EQ(shownImage(*controller.triggerModeButton), MUVIcon::Zuvavu::triggersActive());
    EXPECT_EQ(shownImage(*controller.searchModeButton), MUVIcon::Zuvavu::search());

    // The buttons act on mouse-down, through the action the interface file connects.
    controller.searchModeButton->mouseDown(*mouse(EventType::leftMouseDown));
    controller.searchModeButton->mouseUp(*mouse(EventType::leftMouseUp));
    EXPECT_FALSE(controller.triggerMode());
    EXPECT_EQ(shownImage(*controller.searchModeButton), MUVIcon::Zuvavu::searchActive());
    EXPECT_EQ(shownImage(*controller.triggerModeButton), MUVIcon::Zuvavu::triggers());
    // A mouse-down alone, with no mouse-up, switches back to trigger mode and turns the search
    // button's state off.
    controller.triggerModeButton->mouseDown(*mouse(EventType::leftMouseDown));
    EXPECT_TRUE(controller.triggerMode());
    EXPECT_EQ(controller.searchModeButton->state(), ControlStateValue::off);

    // A disabled panel dims its mode buttons to 0.5, a different level from the 0.3 of a disabled
    // tile.
    view->setEnabled(false);
    EXPECT_EQ(controller.triggerModeButton->alphaValue(), 0.5);
    controller.searchModeButton->mouseDown(*mouse(EventType::leftMouseDown));
    EXPECT_TRUE(controller.triggerMode()) << "a disabled mode button ignores the click";
}

TEST(SearchActionView, EveryFinishedDragGivesTheFieldBackAsItsContainerIsEnabled)
{
    auto view = SearchActionView::make(Rect { 0, 0, 384, 40 });
    auto& controller = *view->controller();
    auto background = controller.backgroundView;
    ASSERT_TRUE(background && background->eventHandler());
    // The background takes Final Cut Pro's XML types and nothing else, and keeps its place by its mask.
    std::set<std::string> finalCut;
    for (const auto& type : MUVUtils::PasteboardTypes::finalCutTypes())
        finalCut.insert(type.rawValue);
    EXPECT_EQ(background->dragTypes(), MUVUtils::PasteboardTypes::finalCutTypes());
    const auto& registered = background->registeredDraggedTypes();
    EXPECT_EQ(std::set<std::string>(registered.begin(), registered.end()), finalCut);
    EXPECT_TRUE(background->translatesAutoresizingMaskIntoConstraints());
    // A drag-out view used as the drag source in one case, so a drag that has a source is covered
    // too.
    auto own = std::make_shared<VURIV::DragOutView>(Rect { 0, 0, 10, 10 });
    struct Case {
        bool containerEnabled;
        DraggingInfo info;
    };
    // An empty pasteboard with no source, so this drag carries no Final Cut data at all.
    auto plain = DraggingInfo(Pasteboard::withUniqueName(), {}, DragOperation::copy, 2);
    // The cases mix content, source and container state. Only the container's enabled state should
    // decide the outcome.
    for (const auto& test : { Case { true, fcpxmlDrag() }, Case { true, fcpxmlDrag(own) }, Case { true, plain },
             Case { false, fcpxmlDrag() }, Case { false, plain } }) {
        view->setEnabled(test.containerEnabled);
        // Entering disables the field for every kind of drag, even one the background does not
        // take.
        background->eventHandler()(VURIV::DragTargetEvent::dragEntered(background, test.info));
        EXPECT_FALSE(controller.searchField->isEnabled());
        // Completion returns false in every case and gives the field the container's enabled
        // state.
        EXPECT_FALSE(background->eventHandler()(VURIV::DragTargetEvent::dragComplete(background, test.info)));
        EXPECT_EQ(controller.searchField->isEnabled(), test.containerEnabled);
        // Later updated and exited events leave the field as completion left it. dragExited takes
        // the info by pointer.
        background->eventHandler()(VURIV::DragTargetEvent::dragUpdated(background, test.info));
        background->eventHandler()(VURIV::DragTargetEvent::dragExited(background, &test.info));
        EXPECT_EQ(controller.searchField->isEnabled(), test.containerEnabled);
    }
}
