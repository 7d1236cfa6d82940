#include "Snapshot.hpp"

#include "VURIV/Views/CenteringScrollView.hpp"
#include "VURIV/Views/ConnectionStatusView.hpp"
#include "VURIV/Views/ControlBox.hpp"
#include "VURIV/Views/ControlStateView.hpp"
#include "VURIV/Views/FocusableContainerView.hpp"
#include "VURIV/Views/MUVSplitView.hpp"
#include "VURIV/Views/Navigation/NavigationView.hpp"
#include "VURIV/Views/Navigation/NavigationViewButton.hpp"
#include "VURIV/Views/RadarChart/RadarChartView.hpp"
#include "VURIV/Views/Tables/MUVTableRowView.hpp"
#include "VURIV/Views/Tables/MUVTableView.hpp"
#include "VURIV/Views/Tables/TableImageCell.hpp"
#include "VURIV/Views/TimelineSelectionView.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/TableColumn.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include <gtest/gtest.h>

using namespace platform;
using namespace VURIV;
using namespace VURIVTests;
using MUVUtils::MUVColor;

namespace {

std::shared_ptr<QRVKUI::LayerView> patch(const Rect& frame, const Color& color)
{
    auto view = std::make_shared<QRVKUI::LayerView>(frame);
    view->setBackgroundColor(color);
    return view;
}

unsigned srgbHex(const Color& color)
{
    const auto c = color.usingColorSpace(ColorSpace::sRGB).value_or(color);
    auto channel = [](double v) { return unsigned(std::lround(v * 255)); };
    return channel(c.redComponent()) << 16 | channel(c.greenComponent()) << 8 | channel(c.blueComponent());
}

// Two labelled rows in the library's row views.
class TwoRows : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRowsInTableView(TableView&) override { return 2; }
    std::shared_ptr<View> viewForTableColumn(TableView&, TableColumn*, int row) override
    {
        return TableImageCell::make(row == 0 ? "Kick" : "Snare", nullptr, nullptr, Size { 160, 24 });
    }
    std::shared_ptr<TableRowView> rowViewForRow(TableView&, int) override
    {
        return std::make_shared<MUVTableRowView>(4.0);
    }
};

} // namespace

TEST(ViewsGallery, ContactSheetOfTheViews)
{
    const Color ground = Color::sRGB(0.5, 0.5, 0.5);
    // The right-hand column (from x 530) holds the disabled views.
    auto sheet = patch(Rect(0, 0, 720, 300), ground);

    // Focus: none, border, border with the focused background.
    auto unfocused = std::make_shared<FocusableContainerView>(Rect(10, 230, 80, 50));
    auto focused = std::make_shared<FocusableContainerView>(Rect(100, 230, 80, 50));
    focused->setFocused(true);
    auto filled = std::make_shared<FocusableContainerView>(Rect(190, 230, 80, 50));
    filled->setDrawsBackground(true);
    filled->setFocused(true);
    filled->setBorderWidth(2);

    auto connected = std::make_shared<ConnectionStatusView>(Rect(290, 250, 90, 24));
    auto stateOff = std::make_shared<ControlStateView>(Rect(400, 250, 40, 24));
    auto stateOn = std::make_shared<ControlStateView>(Rect(450, 250, 40, 24));
    stateOn->backgroundLayer()->setState(ControlStateValue::on);

    auto navigation = NavigationView::make(Rect(10, 70, 200, 150));
    for (const auto* title : { "Library", "Tags", "Recent" })
        navigation->addButton(std::make_shared<NavigationViewButton>(title));
    navigation->addSeparator(2);
    navigation->relayout();
    navigation->select(1);

    auto radar = std::make_shared<RadarChartView>(Rect(230, 60, 160, 160));

    auto split = std::make_shared<MUVSplitView>(true);
    split->setFrame({ 400, 130, 110, 80 });
    split->addArrangedSubview(patch(Rect(0, 0, 50, 80), Color::sRGB(0.2, 0.2, 0.3)));
    split->addArrangedSubview(patch(Rect(51, 0, 59, 80), Color::sRGB(0.3, 0.2, 0.2)));
    split->adjustSubviews();

    auto centring = CenteringScrollView::make(Rect(400, 20, 110, 100));
    centring->setBackgroundColor(Color::sRGB(0.1, 0.1, 0.1));
    centring->setDocumentView(patch(Rect(0, 0, 50, 40), Color::sRGB(0.8, 0.1, 0.1)));
    centring->relayout();

    auto strip = patch(Rect(10, 10, 200, 40), Color::sRGB(0.2, 0.2, 0.2));
    auto selection = std::make_shared<TimelineSelectionView>();
    strip->addSubview(selection);
    selection->setOriginRef(Point { 40, 5 });
    selection->setFrameSize({ 80, 30 });

    // Two rows of 24 with the table's spacing of 2 under each.
    auto rows = std::make_shared<TwoRows>();
    auto tableScroll = std::make_shared<ScrollView>(Rect(230, 4, 160, 52));
    auto table = std::make_shared<MUVTableView>(Rect(0, 0, 160, 52));
    tableScroll->setDocumentView(table);
    table->addTableColumn(TableColumn::make("name"));
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->setBackgroundColor(Color::sRGB(0.15, 0.15, 0.15));
    table->selectRowIndexes(IndexSet { 1 }, false);

    // The same table in a disabled control box: drawn dimmed, its selection kept.
    auto box = std::make_shared<ControlBox>(Rect(530, 4, 180, 70));
    box->setTransparent(true);
    auto offScroll = std::make_shared<ScrollView>(Rect(0, 0, 160, 52));
    auto offTable = std::make_shared<MUVTableView>(Rect(0, 0, 160, 52));
    offScroll->setDocumentView(offTable);
    offTable->addTableColumn(TableColumn::make("name"));
    offTable->setDataSource(rows);
    offTable->setDelegate(rows);
    offTable->setBackgroundColor(Color::sRGB(0.15, 0.15, 0.15));
    offTable->selectRowIndexes(IndexSet { 1 }, false);
    box->contentView()->addSubview(offScroll);
    box->setEnabled(false);

    for (const auto& view : std::vector<std::shared_ptr<View>> { unfocused, focused, filled, connected, stateOff,
             stateOn, navigation, radar, split, centring, strip, tableScroll, box })
        sheet->addSubview(view);

    const auto image = snapshot(*sheet, 2);
    keepArtefact(image, "ViewsGallery");
    // Points from the bottom-left, as the views are laid out.
    auto at = [&](double x, double y) { return rgbAt(image, int(x * 2), int((300 - y) * 2)); };

    // The focus border shows only on the focused containers, in the darkened secondary colour.
    const unsigned border = srgbHex(QRVKUtils::darker(MUVColor::secondaryColor(), 0.2));
    EXPECT_TRUE(near(at(100.5, 255), border, 8)) << std::hex << at(100.5, 255);
    EXPECT_TRUE(near(at(10.5, 255), 0x808080, 4)) << std::hex << at(10.5, 255);
    EXPECT_TRUE(near(at(230, 255), srgbHex(MUVColor::buttonDarkHighlightColor()), 8)) << std::hex << at(230, 255);

    // The badge is green on the grey ground.
    const unsigned badge = at(296, 262);
    EXPECT_GT((badge >> 8) & 0xff, (badge >> 16) & 0xff) << std::hex << badge;

    // The selected row (the second, 32 points below the top) stands out from the first.
    EXPECT_FALSE(near(at(150, 173), at(150, 205), 3)) << std::hex << at(150, 173) << " " << at(150, 205);
    EXPECT_TRUE(near(at(150, 205), srgbHex(MUVColor::darkModeMojaveGray()), 4)) << std::hex << at(150, 205);

    // The disabled table's selected row is dimmed against the enabled one's.
    auto rowCentre = [&](TableView& t) {
        const Rect r = t.convertRectToView(t.rectOfRow(1), sheet.get());
        return at(r.midX(), r.midY());
    };
    EXPECT_FALSE(near(rowCentre(*offTable), rowCentre(*table), 6))
        << std::hex << rowCentre(*offTable) << " " << rowCentre(*table);

    // Radar: the outer ring's stroke is orange.
    const unsigned ring = at(230.5, 140);
    EXPECT_GT((ring >> 16) & 0xff, ring & 0xff) << std::hex << ring;

    // The split view's divider is one point of the dark highlight colour.
    const Rect divider = split->rectOfDivider(0);
    EXPECT_EQ(divider.width(), 1);
    EXPECT_TRUE(near(at(400 + divider.midX(), 170), srgbHex(MUVColor::buttonDarkHighlightColor()), 8))
        << std::hex << at(400 + divider.midX(), 170);

    // The narrow document sits in the middle of the centring scroll view.
    EXPECT_TRUE(near(at(455, 70), 0xcc1a1a, 6)) << std::hex << at(455, 70);
    EXPECT_FALSE(near(at(405, 70), 0xcc1a1a, 60)) << std::hex << at(405, 70);

    // Both rows show whole, the second too.
    EXPECT_TRUE(tableScroll->documentVisibleRect().contains(table->rectOfRow(1)));
    // The table's selected row (the second, below the first in its flipped rows) is filled.
    EXPECT_FALSE(near(at(380, 16), at(380, 40), 3)) << std::hex << at(380, 16) << " " << at(380, 40);

    // The selection lightens the strip it lies on.
    EXPECT_GT(at(90, 30) & 0xff, at(20, 30) & 0xff) << std::hex << at(90, 30) << " " << at(20, 30);
}
