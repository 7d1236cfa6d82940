#pragma once

// Private to Platform/Qt: pixels of small solid fills kept for reuse by Painter.
#include "Platform/Qt/Graphics/PaintTypes.hpp"

#include <QImage>
#include <QPainter>

#include <cstddef>
#include <list>
#include <unordered_map>

namespace platform::qt {

// What decides a fill's pixels on an image, apart from where it lands in whole pixels: the path,
// the transform with its translation taken to the tile's origin, the colour, the painter's
// opacity and hints, and the fill rule.
struct FillTileKey {
    PathData path;
    Transform toTile;
    Rgba color;
    double opacity = 1;
    QPainter::RenderHints hints;
    bool evenOdd = false;

    bool operator==(const FillTileKey& other) const;
    std::size_t hash() const;
};

// A solid fill drawn once onto a transparent tile: compositing the tile source-over at whole pixels
// gives the pixels the fill gives there (a fill blends the colour scaled by each pixel's coverage
// source-over, and the tile holds exactly that scaled colour). Used least recently is dropped
// first past a budget of bytes; one cache per thread, as painters are.
class FillTileCache {
public:
    static FillTileCache& forThisThread();

    const QImage* find(const FillTileKey& key, std::size_t hash);
    const QImage& insert(FillTileKey key, std::size_t hash, QImage tile);
    void clear();
    bool enabled = true;

    // Fills larger than this many pixels are drawn straight away.
    static constexpr long long largestTilePixels = 128 * 1024;
    static constexpr std::size_t budgetBytes = 4 * 1024 * 1024;

private:
    struct Entry {
        FillTileKey key;
        std::size_t hash = 0;
        QImage tile;
    };
    std::list<Entry> m_entries; // most recently used first
    std::unordered_multimap<std::size_t, std::list<Entry>::iterator> m_byHash;
    std::size_t m_bytes = 0;
};

} // namespace platform::qt
