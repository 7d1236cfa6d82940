/*
 * Unit tests for several small views: a scroll view whose clip view centres documents narrower
 * than itself, a split view that keeps a thin divider, a box that passes its enabled flag to the
 * controls inside it and dims them, a few views whose layer set-up is fixed when they are built,
 * and a radar chart's grid rings and its check for repeated labels. Most tests build views
 * directly and read back frames, layers and flags. The interface-file test builds the scroll view
 * from XML text. The ControlBox test puts the box in a real window and sends it mouse and key
 * events, so the table is checked through the window's own event delivery.
 */
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Views/CenteringScrollView.hpp"
#include "VURIV/Views/ConnectionStatusView.hpp"
#include "VURIV/Views/ControlBox.hpp"
#include "VURIV/Views/ControlStateView.hpp"
#include "VURIV/Views/CornerRadiusImageView.hpp"
#include "VURIV/Views/MUVSplitView.hpp"
#include "VURIV/Views/OpaqueView.hpp"
#include "VURIV/Views/RadarChart/RadarChartView.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/TableColumn.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/TableView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Graphics/TextLayer.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <type_traits>

using namespace platform;
using namespace VURIV;

TEST(CenteringScrollView, NarrowDocumentsAreCentred)
{
    // One row per document size: the document rect the centring clip view should report, and
    // whether it should centre at all.
    struct Case {
        Size document;
        Rect expected;
        bool centred;
    };
    // The clip view is 500 by 400. For 300 by 200 the gaps are (500 - 300) / 2 = 100 and (400 -
    // 200) / 2 = 100, so the origin is (-100, -100). A 600-high document only gets the horizontal
    // shift. A document as wide as the clip view or wider is not centred, even when it is shorter.
    const Case cases[] = {
        { { 300, 200 }, { -100, -100, 300, 200 }, true },
        { { 300, 600 }, { -100, 0, 300, 600 }, true },
        { { 500, 200 }, {}, false },
        { { 800, 600 }, {}, false },
    };
    for (const auto& c : cases) {
        // A fresh scroll view for each case, so no earlier document or offset carries over.
        auto scroll = CenteringScrollView::make(Rect(0, 0, 500, 400));
        auto clip = std::dynamic_pointer_cast<CenteringDocumentView>(scroll->contentView());
        ASSERT_TRUE(clip);
        auto document = std::make_shared<View>(Rect(Point(), c.document));
        scroll->setDocumentView(document);
        // The clip frame and document rect are read only after relayout, so the check covers the
        // sizes set during layout.
        scroll->relayout();
        ASSERT_EQ(clip->frame().size, (Size { 500, 400 }));
        if (c.centred) {
            EXPECT_EQ(clip->documentRect(), c.expected) << c.document;
            // The document shows in the middle of the clip view.
            EXPECT_EQ(clip->bounds().origin.x, c.expected.origin.x) << c.document;
        } else {
            // The qualified call runs the base ClipView version and skips the override, so a
            // document that is not centred must give the plain clip view's rect.
            EXPECT_EQ(clip->documentRect(), clip->ClipView::documentRect()) << c.document;
        }
    }
}

// Only the makers put the centring clip view in place, so nothing else can build one.
static_assert(!std::is_constructible_v<CenteringScrollView>);
static_assert(!std::is_constructible_v<CenteringScrollView, const Rect&>);
static_assert(!std::is_constructible_v<CenteringScrollView, const Coder&>);

TEST(CenteringScrollView, AnInterfaceFileGivesTheCentringClipView)
{
    // Runs before parsing, because the object's class is named only by a string in the XML.
    registerClasses();
    const std::string text = R"(<interface><objects>)"
                             R"(<object id="scroll" class="VURIV.CenteringScrollView" frame="0 0 500 400"/>)"
                             R"(</objects></interface>)";
    // instantiate returns the top-level objects. Here that is the single scroll view, or nothing
    // if the class name did not resolve.
    auto top = InterfaceFile::parse(text, "Scroll.nib.xml", std::filesystem::temp_directory_path()).instantiate(nullptr);
    // Checking for an empty result first turns a parse failure into a failed assertion, not a call
    // to front() on an empty list.
    auto scroll = top.empty() ? nullptr : std::dynamic_pointer_cast<CenteringScrollView>(top.front());
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(std::dynamic_pointer_cast<CenteringDocumentView>(scroll->contentView()));
}

TEST(MUVSplitView, DividerIsAlwaysThinAndPanesAreFoundByIdentity)
{
    // With no frame given, the split view is 200 by 200. The true argument makes it vertical.
    auto split = std::make_shared<MUVSplitView>(true);
    EXPECT_EQ(split->frame(), (Rect { 0, 0, 200, 200 }));
    EXPECT_TRUE(split->isVertical());
    // A request for a thick divider is ignored: the style stays thin and the thickness stays 1.
    split->setDividerStyle(SplitViewDividerStyle::thick);
    EXPECT_EQ(split->dividerStyle(), SplitViewDividerStyle::thin);
    EXPECT_EQ(split->dividerThickness(), 1.0);
    EXPECT_EQ(split->dividerColor(), MUVUtils::MUVColor::buttonDarkHighlightColor());
    // A colour passed as the second constructor argument replaces the default divider colour from
    // the skin.
    EXPECT_EQ(MUVSplitView(false, Color::sRGB(1, 0, 0)).dividerColor(), Color::sRGB(1, 0, 0));

    auto left = std::make_shared<View>(Rect(0, 0, 100, 200));
    // The right pane starts at x 101, leaving the one-point divider between the panes.
    auto right = std::make_shared<View>(Rect(101, 0, 99, 200));
    split->addArrangedSubview(left);
    split->addArrangedSubview(right);
    split->setFrameSize({ 300, 120 });
    // For a vertical split the primary dimension is the width, 300. After setVertical(false) it
    // becomes the height, 120.
    EXPECT_EQ(split->primaryDimension(), 300);
    EXPECT_EQ(split->indexOf(right), 1);
    // A view that is not a pane gives an empty index, not a number.
    EXPECT_FALSE(split->indexOf(std::make_shared<View>()));
    // Places divider 0 at 40 points past its lowest allowed position, as the next check shows.
    split->setRelativePosition(40, 0);
    EXPECT_EQ(split->positionOfDivider(0), split->minPossiblePositionOfDivider(0) + 40);
    split->setVertical(false);
    EXPECT_EQ(split->primaryDimension(), 120);
}

namespace {

// Reports three rows and supplies no cell content. That is enough for row rects, selection and
// keyboard moves.
class ThreeRows : public TableViewDataSource {
public:
    int numberOfRowsInTableView(TableView&) override { return 3; }
};

} // namespace

// A disabled table, like every control in the box, takes no clicks and no keys; its cells are left
// alone.
TEST(ControlBox, EnabledFlagReachesEverythingAndATableStopsTakingInput)
{
    auto window = Window::make(Rect(0, 0, 400, 300), { StyleMask::titled });
    auto box = std::make_shared<ControlBox>(Rect(0, 0, 300, 200));
    window->contentView()->addSubview(box);
    auto label = std::make_shared<View>(Rect(0, 0, 50, 20));
    auto inner = std::make_shared<Button>(Rect(0, 0, 20, 20));
    label->addSubview(inner);
    auto button = std::make_shared<Button>(Rect(60, 0, 50, 20));
    auto table = std::make_shared<TableView>(Rect(0, 40, 200, 100));
    table->addTableColumn(TableColumn::make("c"));
    auto rows = std::make_shared<ThreeRows>();
    table->setDataSource(rows);
    table->reloadData();
    auto cell = std::make_shared<View>(Rect(0, 0, 20, 20));
    table->addSubview(cell);
    for (auto& view : std::vector<std::shared_ptr<View>> { label, button, table })
        box->contentView()->addSubview(view);
    // Clicks the middle of a row. Converting to nullptr gives window coordinates, which mouse
    // events carry.
    auto click = [&](int row) {
        const Rect rect = table->rectOfRow(row);
        const Point at = table->convertPointToView({ rect.midX(), rect.midY() }, nullptr);
        window->sendEvent(Event::mouseEvent(EventType::leftMouseDown, at, {}, Event::uptime(), 0));
        window->sendEvent(Event::mouseEvent(EventType::leftMouseUp, at, {}, Event::uptime(), 0));
    };
    // Sends one key-down with the given key code. In this test it moves the selection down one row
    // and stops at row 2, the last of the three.
    auto down = [&] {
        window->sendEvent(Event::keyEvent(EventType::keyDown, {}, {}, Event::uptime(), 0, "", "", false, 0x7D));
    };
    // The window must be key and in front before it delivers events or gives the table
    // first-responder status.
    window->makeKeyAndOrderFront();
    click(0);
    ASSERT_EQ(table->selectedRow(), 0) << "an enabled table takes the click";
    ASSERT_EQ(window->firstResponder(), table);

    // Disabling the box reaches every level. A plain view such as the label gets alpha 0.5.
    // Controls, including the button nested in the label, are disabled. The table keeps alphaValue
    // 1 and is dimmed through its layer's opacity instead. Its own cell subview is left alone. It
    // also gives up first responder.
    box->setEnabled(false);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(box->isOpaque());
    EXPECT_EQ(label->alphaValue(), 0.5);
    EXPECT_FALSE(inner->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(table->isEnabled());
    EXPECT_EQ(table->alphaValue(), 1.0) << "the owner's alpha value is kept";
    EXPECT_EQ(table->layer()->opacity(), 0.5f) << "drawn dimmed";
    EXPECT_EQ(cell->alphaValue(), 1.0);
    EXPECT_NE(window->firstResponder(), table);
    // The click and key are sent while the table is disabled, so a selection that stays at row 0
    // shows that neither reached it.
    click(2);
    down();
    EXPECT_EQ(table->selectedRow(), 0) << "no click and no key reach a disabled table";
    // Passes only if the window refuses the table as first responder, or accepts the call without
    // the table ending up in that role.
    EXPECT_FALSE(window->makeFirstResponder(table) && window->firstResponder() == table);

    // Enabling restores the label's alpha, the controls' flags and the table layer's opacity.
    box->setEnabled(true);
    EXPECT_EQ(label->alphaValue(), 1.0);
    EXPECT_TRUE(inner->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(table->isEnabled());
    EXPECT_EQ(table->layer()->opacity(), 1.0f);
    click(2);
    EXPECT_EQ(table->selectedRow(), 2);
    down();
    EXPECT_EQ(table->selectedRow(), 2) << "the last row";
    // From row 1 the key moves the selection to row 2. The earlier key at row 2 left it there.
    click(1);
    down();
    EXPECT_EQ(table->selectedRow(), 2);
    window->close();
}

TEST(SmallViews, StateImageOpaqueAndConnectionViewsKeepTheirSetUp)
{
    // A 6 by 6 image view starts with a layer radius of 4 while cornerRadius() reads 0. After a
    // resize to 8 by 8 it reads 4. After setCornerRadius(10), a later resize leaves the layer at
    // 10.
    auto image = std::make_shared<CornerRadiusImageView>(Rect(0, 0, 6, 6));
    EXPECT_EQ(image->layer()->cornerRadius(), 4.0);
    EXPECT_EQ(image->cornerRadius(), 0.0);
    image->setFrameSize({ 8, 8 });
    EXPECT_EQ(image->cornerRadius(), 4.0);
    image->setCornerRadius(10);
    image->setFrameSize({ 40, 40 });
    EXPECT_EQ(image->layer()->cornerRadius(), 10.0);

    OpaqueView opaque;
    EXPECT_TRUE(opaque.isOpaque());
    opaque.setOpaqueBackground(false);
    EXPECT_FALSE(opaque.isOpaque());

    auto state = std::make_shared<ControlStateView>(Rect(0, 0, 40, 20));
    // The control-state view's own layer is its background layer, filled with the button colour at
    // half alpha.
    EXPECT_EQ(state->layer(), state->backgroundLayer());
    EXPECT_EQ(state->backgroundLayer()->backgroundColor(), MUVUtils::MUVColor::buttonColor().withAlphaComponent(0.5));

    auto status = std::make_shared<ConnectionStatusView>(Rect(0, 0, 90, 24));
    EXPECT_EQ(std::get<std::string>(status->textLayer()->string()), "Connected");
    EXPECT_EQ(status->layer()->cornerRadius(), 10.0);
    EXPECT_EQ(status->green(), Color::sRGB(0.15294118, 0.77254903, 0.47058824, 1));
    // The text layer spans the view's full width of 90.
    EXPECT_EQ(status->textLayer()->frame().width(), 90);
    auto window = Window::make(Rect(0, 0, 200, 100), { StyleMask::titled });
    // The window's scale factor is set before the view is added, so adding the view must pass
    // scale 2 to the text layer.
    window->setBackingScaleFactor(2);
    window->contentView()->addSubview(status);
    EXPECT_EQ(status->textLayer()->contentsScale(), 2.0);
    window->close();
}

TEST(RadarChartView, RingsShrinkByFiftyAndDuplicateLabelsAreRefused)
{
    auto chart = std::make_shared<RadarChartView>(Rect(0, 0, 200, 200));
    // Before any point is added, the chart layer draws exactly the grid path, and the grid fills
    // the 200 by 200 bounds.
    const auto path = chart->chartLayer()->gridPath();
    EXPECT_EQ(path.boundingBox(), (Rect { 0, 0, 200, 200 }));
    // Four closed ellipses.
    int rings = 0;
    for (const auto& element : path.elements())
        rings += element.type == PathElementType::moveTo;
    EXPECT_EQ(rings, 4);
    EXPECT_EQ(chart->chartLayer()->path(), path);

    // Resizing the chart to 120 by 120 rebuilds the grid with one ring fewer.
    chart->setFrameSize({ 120, 120 });
    rings = 0;
    for (const auto& element : chart->chartLayer()->path().elements())
        rings += element.type == PathElementType::moveTo;
    EXPECT_EQ(rings, 3);

    chart->addPoint("Bass", 0.4);
    test::LogCapture log;
    // The label check ignores case, so BASS repeats Bass. It is logged and refused, and the first
    // value, 0.4, stays as the only entry.
    chart->addPoint("BASS", 0.9);
    EXPECT_TRUE(log.contains("Label already exists: BASS"));
    ASSERT_EQ(chart->data().size(), 1u);
    EXPECT_EQ(chart->data().front().value, 0.4);
}
