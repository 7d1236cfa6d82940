#include "Platform/Qt/Graphics/Detail/FillTileCache.hpp"

#include "Platform/Qt/Graphics/Detail/BitmapImpl.hpp"

#include <algorithm>
#include <cstring>
#include <functional>

namespace platform::qt {

namespace {

    bool samePath(const PathData& a, const PathData& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].kind != b[i].kind)
                return false;
            for (std::size_t p = 0; p < 3; ++p)
                if (a[i].points[p].x != b[i].points[p].x || a[i].points[p].y != b[i].points[p].y)
                    return false;
        }
        return true;
    }

    void mix(std::size_t& seed, double value)
    {
        std::uint64_t bits = 0;
        value = value == 0 ? 0 : value; // -0 and 0 give the same pixels
        std::memcpy(&bits, &value, sizeof bits);
        seed ^= std::hash<std::uint64_t> {}(bits) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }

    // Qt's own multiplication of a premultiplied pixel by an 8-bit factor (qdrawhelper's BYTE_MUL),
    // so that blended pixels round exactly as Qt's fills and composites round them.
    inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a)
    {
        std::uint32_t t = (x & 0xff00ff) * a;
        t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
        t &= 0xff00ff;
        x = ((x >> 8) & 0xff00ff) * a;
        x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
        x &= 0xff00ff00;
        return x | t;
    }

    // source + byteMul(pixel, inverse) over a run, a channel at a time in 16 bits, which is byteMul's
    // arithmetic exactly (no channel's sum reaches past 16 bits) and lets the compiler vectorise it,
    // with wider registers where the processor has them, as Qt's own blending does.
    // Not under ThreadSanitizer: the clones' resolver runs while the program is relocated, before the
    // sanitizer's runtime is set up, and its instrumentation crashes there.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MUV_THREAD_SANITIZER 1
#endif
#endif
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(MUV_THREAD_SANITIZER)
    __attribute__((target_clones("avx2", "default")))
#endif
    void
    blendRun(std::uint32_t* pixels, int count, std::uint32_t source, std::uint32_t inverse)
    {
        std::uint8_t sourceBytes[4];
        std::memcpy(sourceBytes, &source, 4);
        auto* bytes = reinterpret_cast<std::uint8_t*>(pixels);
        const auto factor = static_cast<std::uint16_t>(inverse);
        for (int i = 0; i < count * 4; i += 4) {
            for (int c = 0; c < 4; ++c) {
                const auto t = static_cast<std::uint16_t>(bytes[i + c] * factor);
                bytes[i + c] = static_cast<std::uint8_t>(
                    sourceBytes[c] + static_cast<std::uint8_t>(static_cast<std::uint16_t>(t + (t >> 8) + 0x80) >> 8));
            }
        }
    }

    // The canvas and scratch tiles grow to fit, but never to the product of a long and a tall fill.
    QImage grown(const QImage& image, int width, int height)
    {
        if (image.width() >= width && image.height() >= height)
            return image;
        int w = std::max(width, image.width());
        int h = std::max(height, image.height());
        if (static_cast<long long>(w) * h > 4 * FillTileCache::largestTilePixels) {
            w = width;
            h = height;
        }
        return makeImage(w, h);
    }

} // namespace

bool FillTileKey::operator==(const FillTileKey& other) const
{
    const Transform& a = toTile;
    const Transform& b = other.toTile;
    return a.m11 == b.m11 && a.m12 == b.m12 && a.m21 == b.m21 && a.m22 == b.m22 && a.dx == b.dx && a.dy == b.dy
        && hints == other.hints && evenOdd == other.evenOdd && shape == other.shape && samePath(path, other.path);
}

std::size_t FillTileKey::hash() const
{
    std::size_t seed = path.size() * 2 + (evenOdd ? 1 : 0);
    for (const PathElement& e : path) {
        mix(seed, static_cast<double>(e.kind));
        const std::size_t points = e.kind == PathElementKind::curveTo ? 3
            : e.kind == PathElementKind::closePath                    ? 0
                                                                      : 1;
        for (std::size_t p = 0; p < points; ++p) {
            mix(seed, e.points[p].x);
            mix(seed, e.points[p].y);
        }
    }
    for (double v : { toTile.m11, toTile.m12, toTile.m21, toTile.m22, toTile.dx, toTile.dy })
        mix(seed, v);
    mix(seed, static_cast<double>(hints.toInt()));
    for (const DeviceRoundedRect* r : { &shape.outer, &shape.inner })
        for (double v : { r->x0, r->y0, r->x1, r->y1, r->radius, r->rx, r->ry, r->flatness,
                 static_cast<double>(r->corners), r->mirrored ? 1.0 : 0.0 })
            mix(seed, v);
    mix(seed, shape.ring ? 1 : 0);
    return seed;
}

FillCoverage FillCoverage::takeWhiteFill(QImage& tile, int width, int height)
{
    FillCoverage coverage;
    coverage.width = width;
    coverage.height = height;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(tile.scanLine(y));
        int x = 0;
        while (x < width) {
            const std::uint32_t alpha = row[x] >> 24;
            int end = x + 1;
            while (end < width && row[end] >> 24 == alpha)
                ++end;
            if (alpha != 0)
                coverage.runs.push_back({ x, y, end - x, static_cast<std::uint8_t>(alpha) });
            x = end;
        }
        std::memset(row, 0, static_cast<std::size_t>(width) * 4);
    }
    coverage.runs.shrink_to_fit();
    return coverage;
}

void FillCoverage::blendOnto(QImage& target, int atX, int atY, std::uint32_t color) const
{
    // The bits the painter draws into, without detaching them from it.
    auto* bits = const_cast<uchar*>(target.constBits());
    const qsizetype stride = target.bytesPerLine();
    const int targetWidth = target.width();
    const int targetHeight = target.height();
    const std::uint32_t colorAlpha = color >> 24;
    for (const CoverageRun& run : runs) {
        const int y = atY + run.y;
        if (y < 0 || y >= targetHeight)
            continue;
        const int x0 = std::max(atX + run.x, 0);
        const int x1 = std::min(atX + run.x + run.length, targetWidth);
        if (x1 <= x0)
            continue;
        auto* pixel = reinterpret_cast<std::uint32_t*>(bits + y * stride) + x0;
        const std::uint32_t source = run.coverage == 255 ? color : byteMul(color, run.coverage);
        const std::uint32_t inverse = 255 - (run.coverage == 255 ? colorAlpha : source >> 24);
        if (inverse == 0) {
            std::fill_n(pixel, x1 - x0, source);
        } else if (source != 0) {
            blendRun(pixel, x1 - x0, source, inverse);
        }
    }
}

void FillCoverage::paintOnto(QImage& tile, std::uint32_t color) const
{
    for (const CoverageRun& run : runs) {
        auto* pixel = reinterpret_cast<std::uint32_t*>(tile.scanLine(run.y)) + run.x;
        std::fill_n(pixel, run.length, color == 0 || run.coverage == 255 ? color : byteMul(color, run.coverage));
    }
}

std::size_t FillTileCache::SolidKeyHash::operator()(const SolidKey& key) const
{
    std::size_t seed = 0;
    for (double v : { key.red, key.green, key.blue, key.alpha, key.opacity })
        mix(seed, v);
    return seed;
}

FillTileCache& FillTileCache::forThisThread()
{
    thread_local FillTileCache cache;
    return cache;
}

FillTileCache::~FillTileCache()
{
    // The painters end before the images they paint on go.
    m_solidPainter.reset();
    m_canvasPainter.reset();
}

const FillCoverage* FillTileCache::find(const FillTileKey& key, std::size_t hash)
{
    auto [begin, end] = m_byHash.equal_range(hash);
    for (auto it = begin; it != end; ++it) {
        if (it->second->key == key) {
            m_entries.splice(m_entries.begin(), m_entries, it->second);
            return &it->second->coverage;
        }
    }
    return nullptr;
}

const FillCoverage& FillTileCache::insert(FillTileKey key, std::size_t hash, FillCoverage coverage)
{
    const std::size_t bytes = coverage.bytes();
    while (!m_entries.empty() && m_bytes + bytes > budgetBytes) {
        Entry& last = m_entries.back();
        auto [begin, end] = m_byHash.equal_range(last.hash);
        for (auto it = begin; it != end; ++it) {
            if (it->second == std::prev(m_entries.end())) {
                m_byHash.erase(it);
                break;
            }
        }
        m_bytes -= last.coverage.bytes();
        m_entries.pop_back();
    }
    m_entries.push_front(Entry { std::move(key), hash, std::move(coverage) });
    m_byHash.emplace(hash, m_entries.begin());
    m_bytes += bytes;
    return m_entries.front().coverage;
}

void FillTileCache::clear()
{
    m_byHash.clear();
    m_entries.clear();
    m_bytes = 0;
    m_solid.clear();
}

FillCoverage FillTileCache::rasterise(
    const QPainterPath& path, const QTransform& toTile, QPainter::RenderHints hints, int width, int height)
{
    // One canvas and painter serve every fill: a painter and image made for each would cost more
    // than rasterising a small shape.
    if (!m_canvasPainter || m_canvas.width() < width || m_canvas.height() < height) {
        m_canvasPainter.reset();
        m_canvas = grown(m_canvas, width, height);
        m_canvasPainter = std::make_unique<QPainter>(&m_canvas);
    }
    QPainter& painter = *m_canvasPainter;
    painter.setRenderHints(painter.renderHints(), false);
    painter.setRenderHints(hints, true);
    painter.setWorldTransform(toTile);
    // The tile's margin keeps the whole shape on it, as on a canvas of the tile's size.
    painter.fillPath(path, Qt::white);
    return FillCoverage::takeWhiteFill(m_canvas, width, height);
}

std::uint32_t FillTileCache::solidPixel(const Rgba& color, double opacity)
{
    const SolidKey key { color.red, color.green, color.blue, color.alpha, opacity };
    if (auto it = m_solid.find(key); it != m_solid.end())
        return it->second;
    // Qt folds the opacity into the colour with its own rounding: one pixel filled by Qt gives it.
    if (!m_solidPainter) {
        m_solidProbe = makeImage(1, 1);
        m_solidPainter = std::make_unique<QPainter>(&m_solidProbe);
    }
    auto* pixel = reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(m_solidProbe.constBits()));
    *pixel = 0;
    m_solidPainter->setOpacity(opacity);
    m_solidPainter->fillRect(QRect(0, 0, 1, 1), toQColor(color));
    const std::uint32_t result = *pixel;
    if (m_solid.size() >= 4096)
        m_solid.clear();
    m_solid.emplace(key, result);
    return result;
}

QImage& FillTileCache::scratchTile(int width, int height)
{
    m_scratch = grown(m_scratch, width, height);
    return m_scratch;
}

} // namespace platform::qt
