// Drawing a tree of about 500 layers at scale 2, beside the cost of one plain QPainter fill of the
// same pixels, which is the floor any renderer pays for the area. The tree is drawn again as a window
// redraws it (fills kept from the frame before), with every colour new each frame, with nothing kept
// (every fill rasterised again, as when every shape changes), and with every fill handed to QPainter
// as it comes.
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Graphics/LayerRenderer.hpp"
#include "Platform/Graphics/TextLayer.hpp"
#include "Platform/Qt/Graphics/Painter.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

using namespace platform;

namespace {

constexpr double width = 800;
constexpr double height = 600;
constexpr double scale = 2;

// 20 × 25 tiles: rounded backgrounds, every fifth bordered, every tenth a text layer; 501 layers.
std::shared_ptr<Layer> makeTree()
{
    auto root = Layer::make();
    root->setFrame({ 0, 0, width, height });
    root->setBackgroundColor(Color::sRGB(0.12, 0.12, 0.13));
    const auto font = Font::systemFontOfSize(11);
    int index = 0;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 20; ++column, ++index) {
            const Rect frame { column * 40.0 + 2, row * 24.0 + 2, 36, 20 };
            std::shared_ptr<Layer> layer;
            if (index % 10 == 9) {
                auto text = TextLayer::make();
                text->setString(std::string("Item ") + std::to_string(index));
                text->setFont(font);
                text->setFontSize(11);
                text->setTruncationMode(TextLayerTruncationMode::end);
                layer = text;
            } else {
                layer = Layer::make();
                layer->setBackgroundColor(Color::calibratedHSB((index % 37) / 37.0, 0.5, 0.8));
                layer->setCornerRadius(4);
                if (index % 5 == 0) {
                    layer->setBorderWidth(1);
                    layer->setBorderColor(Color::sRGB(1, 1, 1, 0.6));
                }
            }
            layer->setFrame(frame);
            root->addSublayer(layer);
        }
    }
    return root;
}

void layerTree500AtScale2(benchmark::State& state)
{
    auto root = makeTree();
    for (auto _ : state) {
        auto bitmap = LayerRenderer::render(*root, scale);
        benchmark::DoNotOptimize(bitmap.bits());
    }
    state.counters["layers"] = double(root->sublayers().size() + 1);
}

void layerTree500AtScale2NewColoursEachFrame(benchmark::State& state)
{
    auto root = makeTree();
    double hueShift = 0;
    for (auto _ : state) {
        state.PauseTiming();
        hueShift += 0.0123;
        {
            // Set outright: animating colours would cost the drawing more than the new colours.
            Transaction::Scope transaction;
            Transaction::setDisableActions(true);
            int index = 0;
            for (const auto& layer : root->sublayers()) {
                if (layer->backgroundColor() && layer->cornerRadius() > 0)
                    layer->setBackgroundColor(Color::calibratedHSB(std::fmod(index / 500.0 + hueShift, 1), 0.5, 0.8));
                ++index;
            }
        }
        state.ResumeTiming();
        auto bitmap = LayerRenderer::render(*root, scale);
        benchmark::DoNotOptimize(bitmap.bits());
    }
}

void layerTree500AtScale2WithoutKeptFills(benchmark::State& state)
{
    auto root = makeTree();
    qt::Painter::setFillReuse(qt::Painter::FillReuse::coverageEachTime);
    for (auto _ : state) {
        auto bitmap = LayerRenderer::render(*root, scale);
        benchmark::DoNotOptimize(bitmap.bits());
    }
    qt::Painter::setFillReuse(qt::Painter::FillReuse::keptCoverage);
}

void layerTree500AtScale2PlainQtFills(benchmark::State& state)
{
    auto root = makeTree();
    qt::Painter::setFillReuse(qt::Painter::FillReuse::plainFill);
    for (auto _ : state) {
        auto bitmap = LayerRenderer::render(*root, scale);
        benchmark::DoNotOptimize(bitmap.bits());
    }
    qt::Painter::setFillReuse(qt::Painter::FillReuse::keptCoverage);
}

void bareQPainterFillOfTheSameArea(benchmark::State& state)
{
    for (auto _ : state) {
        qt::Bitmap bitmap(static_cast<int>(width * scale), static_cast<int>(height * scale));
        {
            qt::Painter painter(bitmap);
            painter.fillRect({ 0, 0, width * scale, height * scale }, { 0.12, 0.12, 0.13, 1 });
        }
        benchmark::DoNotOptimize(bitmap.bits());
    }
}

} // namespace

BENCHMARK(bareQPainterFillOfTheSameArea)->Unit(benchmark::kMillisecond);
BENCHMARK(layerTree500AtScale2)->Unit(benchmark::kMillisecond);
BENCHMARK(layerTree500AtScale2NewColoursEachFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(layerTree500AtScale2WithoutKeptFills)->Unit(benchmark::kMillisecond);
BENCHMARK(layerTree500AtScale2PlainQtFills)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
