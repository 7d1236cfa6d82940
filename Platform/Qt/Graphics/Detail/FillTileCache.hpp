#pragma once

// The coverage of small solid fills, kept for reuse by Painter.
#include "Platform/Qt/Graphics/Detail/ShapeCoverage.hpp"
#include "Platform/Qt/Graphics/PaintTypes.hpp"

#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::qt {

// What decides which pixels a fill covers, and by how much, apart from where it lands in whole
// pixels: the path, the transform with its translation taken to the tile's origin, the painter's
// hints and the fill rule; or, for a shape covered from its geometry (no path), that geometry on the
// tile. Colour and opacity do not change the coverage.
struct FillTileKey {
    PathData path;
    Transform toTile;
    QPainter::RenderHints hints;
    bool evenOdd = false;
    DeviceShape shape;

    bool operator==(const FillTileKey& other) const;
    std::size_t hash() const;
};

// A run of pixels in one row of a tile that Qt's rasteriser covers alike.
struct CoverageRun {
    int x = 0;
    int y = 0;
    int length = 0;
    std::uint8_t coverage = 0;
};

// The coverage of a fill on a tile, as Qt's rasteriser gives it: a fill blends its premultiplied
// colour scaled by each pixel's coverage source-over, so the coverage and the colour's one pixel give
// the fill's pixels for any colour and opacity, with Qt's own integer arithmetic.
struct FillCoverage {
    int width = 0;
    int height = 0;
    std::vector<CoverageRun> runs;

    // Reads the pixels of an opaque white fill on a transparent tile (each channel is the coverage)
    // and leaves the tile transparent again.
    static FillCoverage takeWhiteFill(QImage& tile, int width, int height);
    // Blends `color` (premultiplied ARGB, as Qt fills it) scaled by the coverage source-over onto
    // `target` with the tile's top-left at `at`; pixels outside the target are left out.
    void blendOnto(QImage& target, int atX, int atY, std::uint32_t color) const;
    // Writes `color` scaled by the coverage onto a transparent tile, or 0 to clear it again.
    void paintOnto(QImage& tile, std::uint32_t color) const;
    std::size_t bytes() const { return runs.capacity() * sizeof(CoverageRun) + sizeof(*this); }
};

// Coverage of small fills, used least recently dropped first past a budget of bytes, with the
// scratch images that rasterise and colour them; one per thread, as painters are.
class FillTileCache {
public:
    static FillTileCache& forThisThread();
    ~FillTileCache();

    const FillCoverage* find(const FillTileKey& key, std::size_t hash);
    const FillCoverage& insert(FillTileKey key, std::size_t hash, FillCoverage coverage);
    void clear();
    // Whether fills are rasterised at all, and whether their coverage is kept.
    bool enabled = true;
    bool keeping = true;

    // Rasterises `path` through `toTile` in opaque white onto a scratch tile and reads its coverage.
    FillCoverage rasterise(
        const QPainterPath& path, const QTransform& toTile, QPainter::RenderHints hints, int width, int height);
    // The pixel a full-coverage fill of `color` under `opacity` writes on a transparent pixel: Qt's
    // premultiplied colour, rounded as Qt rounds it.
    std::uint32_t solidPixel(const Rgba& color, double opacity);
    // A transparent scratch tile at least this large, to be left transparent again after use.
    QImage& scratchTile(int width, int height);

    // Fills larger than this many pixels are drawn straight away.
    static constexpr long long largestTilePixels = 128 * 1024;
    static constexpr std::size_t budgetBytes = 4 * 1024 * 1024;

private:
    struct Entry {
        FillTileKey key;
        std::size_t hash = 0;
        FillCoverage coverage;
    };
    struct SolidKey {
        double red, green, blue, alpha, opacity;
        bool operator==(const SolidKey&) const = default;
    };
    struct SolidKeyHash {
        std::size_t operator()(const SolidKey& key) const;
    };
    std::list<Entry> m_entries; // most recently used first
    std::unordered_multimap<std::size_t, std::list<Entry>::iterator> m_byHash;
    std::size_t m_bytes = 0;
    std::unordered_map<SolidKey, std::uint32_t, SolidKeyHash> m_solid;
    QImage m_solidProbe;
    std::unique_ptr<QPainter> m_solidPainter;
    QImage m_canvas;
    std::unique_ptr<QPainter> m_canvasPainter;
    QImage m_scratch;
};

} // namespace platform::qt
