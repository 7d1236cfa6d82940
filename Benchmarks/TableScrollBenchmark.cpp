// A view-based table in a scroll view: scrolling by one page and drawing what is shown, for a table
// of 1,000 and of 100,000 rows (the cost must follow the visible rows, not the row count), beside
// drawing the same visible rows as plain text into a bitmap of the same size in the same run.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/TableCellView.hpp"
#include "Platform/AppKit/TableView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Graphics/StringDrawing.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace platform;

namespace {

constexpr double width = 400;
constexpr double height = 600;

class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    int count = 0;
    int numberOfRowsInTableView(TableView&) override { return count; }
    // Builds the cell through the "cell" factory registered in Fixture, which makes a
    // TableCellView whose text field is already set, then writes "Row N" into it for the requested
    // row.
    std::shared_ptr<View> viewForTableColumn(TableView& table, TableColumn*, int row) override
    {
        auto cell = std::dynamic_pointer_cast<TableCellView>(table.makeViewWithIdentifier("cell", nullptr));
        cell->textField()->setStringValue("Row " + std::to_string(row));
        return cell;
    }
};

struct Fixture {
    std::shared_ptr<ScrollView> scrollView = std::make_shared<ScrollView>(Rect(0, 0, width, height));
    std::shared_ptr<TableView> table = std::make_shared<TableView>();
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<BitmapImageRep> bitmap = BitmapImageRep::make(int(width), int(height));

    // The table is given no frame size here; setting the scroll view's document view, delegate and
    // data source hands it the "cell" factory and the row count, which the benchmark then reads
    // through the table's frame.
    explicit Fixture(int count)
    {
        Application::shared();
        rows->count = count;
        scrollView->setHasVerticalScroller(true);
        table->addTableColumn(TableColumn::make("name"));
        table->registerViewFactory("cell", [] {
            auto cell = std::make_shared<TableCellView>(Rect(0, 0, 100, 20));
            auto label = TextField::labelWithString("");
            label->setFrame(Rect(4, 2, 300, 16));
            cell->addSubview(label);
            cell->setTextField(label);
            return cell;
        });
        scrollView->setDocumentView(table);
        table->setDelegate(rows);
        table->setDataSource(rows);
        bitmap->setSize({ width, height });
    }
};

void scrollOnePageAndDraw(benchmark::State& state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    auto clip = fixture.scrollView->contentView();
    // The largest vertical scroll offset: the table's full height less the clip view's visible
    // height.
    const double bottom = fixture.table->frame().height() - clip->bounds().height();
    double y = 0;
    for (auto _ : state) {
        // Moves down one page of 600 and wraps to the top when the next page would pass the
        // bottom; with a bottom of 1,000, y goes 0, 600, then back to 0 because 1,200 exceeds
        // 1,000.
        y = y + height > bottom ? 0 : y + height;
        fixture.scrollView->scrollToPoint({ 0, y });
        // Draws the whole scroll view into the same bitmap every iteration, so each timing covers
        // the scroll and the rendering of whatever rows are now visible.
        fixture.scrollView->cacheDisplayInRect(fixture.scrollView->bounds(), *fixture.bitmap);
        benchmark::DoNotOptimize(fixture.bitmap->bitmap().bits());
    }
    // Reports the second member of the table's visible row range as it stands after the last
    // iteration.
    state.counters["rowViews"] = fixture.table->visibleRowRange().second;
}
BENCHMARK(scrollOnePageAndDraw)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// Baseline: the rows one page shows, drawn as plain text on a plain background.
void drawVisibleRowsAsPlainText(benchmark::State& state)
{
    // 600 / 26 is 23.07, truncated to 23, plus one for the partly shown last row, so 24 rows are
    // drawn.
    const int visibleRows = static_cast<int>(height / 26) + 1;
    auto bitmap = BitmapImageRep::make(int(width), int(height));
    int first = 0;
    for (auto _ : state) {
        qt::Bitmap& pixels = bitmap->mutableBitmap();
        GraphicsContext context(pixels, 1, true);
        // Makes this context current so that drawInRect draws into the bitmap's pixels.
        GraphicsContext::CurrentScope current(context);
        context.setFillColor(Color::whiteColor());
        context.fillRect(Rect(0, 0, width, height));
        TextAttributes attributes;
        for (int i = 0; i < visibleRows; ++i)
            drawInRect("Row " + std::to_string(first + i), Rect(7, i * 26 + 3, 300, 16), attributes);
        // Advances the first row number so that each iteration draws new strings, as a fresh page
        // would.
        first += visibleRows;
        benchmark::DoNotOptimize(pixels.bits());
    }
}
BENCHMARK(drawVisibleRowsAsPlainText)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps any platform already set in the environment and only otherwise
    // selects offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    // Exits with status 1 when a command-line argument is not one the benchmark library
    // recognizes.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
