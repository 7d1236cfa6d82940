/*
 * Paints onto a bitmap through a stack of levels, each a QPainter on an image with a device
 * offset. The bottom level draws into the target bitmap; beginGroup pushes an off-screen level,
 * and endGroup masks it, shadows it and composites it into the level below. Transforms are given
 * and returned in device coordinates, and each level's world transform adds the translation to its
 * own image. A redraw can be limited to a device region; in that case each level records clip
 * bounds, so that deviceClipBounds answers as a full redraw would. Solid fills can be blended as
 * whole-pixel tiles from a per-thread coverage cache, but only when the painter's state lets a
 * tile reproduce the fill.
 */
#include "Platform/Qt/Graphics/Painter.hpp"

#include "Platform/Qt/Graphics/Detail/BitmapImpl.hpp"
#include "Platform/Qt/Graphics/Detail/FillTileCache.hpp"
#include "Platform/Qt/Graphics/Detail/FontFaceImpl.hpp"
#include "Platform/Qt/Graphics/Detail/ShapeCoverage.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace platform::qt {

namespace {

    QTransform toQ(const Transform& t)
    {
        // QTransform takes (m11, m12, m21, m22, dx, dy) in the same row-vector convention as
        // Transform, so the fields pass across without transposing.
        return QTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy);
    }
    Transform fromQ(const QTransform& t)
    {
        return { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() };
    }

    QPainterPath toQ(const PathData& path, bool evenOdd)
    {
        QPainterPath result;
        // The fill rule belongs to the QPainterPath, so each conversion sets it for the fill or
        // clip that will use the path.
        result.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        for (const PathElement& e : path) {
            switch (e.kind) {
            case PathElementKind::moveTo:
                result.moveTo(e.points[0].x, e.points[0].y);
                break;
            case PathElementKind::lineTo:
                result.lineTo(e.points[0].x, e.points[0].y);
                break;
            case PathElementKind::curveTo:
                // curveTo hands over its two control points, then its end point.
                result.cubicTo(
                    e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
                break;
            case PathElementKind::closePath:
                result.closeSubpath();
                break;
            }
        }
        return result;
    }

    QPainter::CompositionMode toQ(CompositionMode mode)
    {
        switch (mode) {
        case CompositionMode::sourceOver:
            return QPainter::CompositionMode_SourceOver;
        case CompositionMode::copy:
            return QPainter::CompositionMode_Source;
        case CompositionMode::sourceAtop:
            return QPainter::CompositionMode_SourceAtop;
        case CompositionMode::sourceIn:
            return QPainter::CompositionMode_SourceIn;
        case CompositionMode::destinationIn:
            return QPainter::CompositionMode_DestinationIn;
        case CompositionMode::destinationOut:
            return QPainter::CompositionMode_DestinationOut;
        case CompositionMode::clear:
            return QPainter::CompositionMode_Clear;
        }
        // Reached only for a value outside the enum, which falls back to source-over.
        return QPainter::CompositionMode_SourceOver;
    }

    // One pass of a box blur of radius r along rows (or columns) of a premultiplied ARGB image.
    void boxBlurPass(QImage& image, int r, bool horizontal)
    {
        const int w = image.width();
        const int h = image.height();
        const int lines = horizontal ? h : w;
        const int length = horizontal ? w : h;
        std::vector<std::uint32_t> line(static_cast<std::size_t>(length));
        const int window = 2 * r + 1;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> std::uint32_t& {
                return horizontal ? reinterpret_cast<std::uint32_t*>(image.scanLine(l))[i]
                                  : reinterpret_cast<std::uint32_t*>(image.scanLine(i))[l];
            };
            // The line is copied out first, so the running sum reads original values while the
            // results overwrite the image in place.
            for (int i = 0; i < length; ++i)
                line[static_cast<std::size_t>(i)] = at(i);
            // The sums hold the four 8-bit channels of the window separately. Pixels outside the
            // line add nothing, yet the division is still by the full window, so the edges fade
            // toward transparent.
            int sum[4] = { 0, 0, 0, 0 };
            auto add = [&](int i, int sign) {
                if (i < 0 || i >= length)
                    return;
                const std::uint32_t p = line[static_cast<std::size_t>(i)];
                for (int c = 0; c < 4; ++c)
                    sum[c] += sign * static_cast<int>((p >> (8 * c)) & 0xff);
            };
            // Primes the window for pixel 0 over -r..r. Each step then adds the pixel that enters
            // at i+r+1 and removes the one that leaves at i-r.
            for (int i = -r; i <= r; ++i)
                add(i, 1);
            for (int i = 0; i < length; ++i) {
                std::uint32_t p = 0;
                for (int c = 0; c < 4; ++c)
                    p |= static_cast<std::uint32_t>(sum[c] / window) << (8 * c);
                at(i) = p;
                add(i + r + 1, 1);
                add(i - r, -1);
            }
        }
    }

    void blur(QImage& image, double radius)
    {
        // Three box passes approximate a Gaussian whose spread is about the radius.
        const int r = std::max(0, static_cast<int>(std::lround(radius / 2)));
        if (r == 0)
            return;
        // Each of the three passes blurs along rows, then along columns.
        for (int pass = 0; pass < 3; ++pass) {
            boxBlurPass(image, r, true);
            boxBlurPass(image, r, false);
        }
    }

    // Past this, device coordinates lose the precision a tile's layout needs.
    bool withinReach(double left, double top, double right, double bottom)
    {
        // A coordinate of magnitude 2^24 (16,777,216) or more fails the test, and the caller then
        // falls back to a plain fill.
        constexpr double farthest = 1 << 24;
        return std::abs(left) < farthest && std::abs(top) < farthest && std::abs(right) < farthest
            && std::abs(bottom) < farthest;
    }

    // The coverage kept for `key`, worked out by `compute` and kept when new; or, on a thread that keeps
    // none, worked out into `unkept`.
    template <typename Compute>
    const FillCoverage& keptOrNewCoverage(
        FillTileCache& cache, FillTileKey&& key, FillCoverage& unkept, Compute&& compute)
    {
        // On a thread that is not keeping coverage, the coverage is computed on every call into
        // the caller's storage, and nothing is stored.
        if (!cache.keeping) {
            unkept = compute(key);
            return unkept;
        }
        // The hash is worked out once and used for both the lookup and the insert.
        const std::size_t hash = key.hash();
        if (const FillCoverage* kept = cache.find(key, hash))
            return *kept;
        FillCoverage drawn = compute(key);
        // The key is moved into the cache only on a miss, after the coverage has been computed
        // from it.
        return cache.insert(std::move(key), hash, std::move(drawn));
    }

} // namespace

struct Painter::Impl {
    struct Level {
        // Points at the bitmap's image on the base level, and at ownImage on a group level.
        QImage* target = nullptr;
        // Set only for group levels, which own their off-screen image.
        std::unique_ptr<QImage> ownImage;
        std::unique_ptr<QPainter> painter;
        QPoint offset; // device position of the level's top-left pixel
        // Counts the saves made on this level, so that restore never unwinds past the state the
        // level started with.
        int savedDepth = 0;
        // While drawing is limited: what the level would cover without the limit, and the device
        // bounds of each clip set on it (as QPainter reckons its clip's bounds), with the counts saved.
        QRectF unlimited;
        std::vector<QRectF> clips;
        std::vector<std::size_t> savedClips;
        // No clip, or only axis-aligned rectangles, which Qt keeps as a whole-pixel rectangle; with
        // the states saved below it.
        bool clipIsPixelRect = true;
        std::vector<bool> savedClipIsPixelRect;
    };
    // The front is the bitmap's level and the back is the level being drawn into; there is always
    // at least one.
    std::vector<Level> levels;
    // The pixels a partial redraw may change (device); empty when drawing is not limited.
    QRegion limit;
    int width = 0;
    int height = 0;

    Level& top() { return levels.back(); }
    const Level& top() const { return levels.back(); }
    QPainter& painter() { return *levels.back().painter; }
    const QPainter& painter() const { return *levels.back().painter; }
    // Maps device coordinates to the top level's image: for a group at (40, 10), device (50, 20)
    // lands at (10, 10).
    QTransform toLevel() const { return QTransform::fromTranslate(-top().offset.x(), -top().offset.y()); }
    // Whether a fill blends as its coverage times its colour, source-over, clipped to whole pixels:
    // not under an antialiased clip or another composition mode.
    bool blendsCoverage(const FillTileCache& cache) const
    {
        const QPainter& p = painter();
        // A tile stands in for a fill only while the painter is active, reuse is enabled, the clip
        // is no more than a whole-pixel rectangle and the mode is source-over.
        return p.isActive() && cache.enabled && top().clipIsPixelRect
            && p.compositionMode() == QPainter::CompositionMode_SourceOver;
    }
    // Blends `color` by the coverage of a fill whose tile starts at device pixel (x, y) of the level.
    void blend(const FillCoverage& coverage, int x, int y, const Rgba& color);
};

Painter::Painter(Bitmap& target)
    : m_impl(std::make_unique<Impl>())
{
    Impl::Level level;
    level.target = &target.impl().image;
    m_impl->width = target.width();
    m_impl->height = target.height();
    level.painter = std::make_unique<QPainter>();
    // A null bitmap leaves the painter inactive, so blendsCoverage reports false and drawing calls
    // go to an inactive QPainter.
    if (!target.isNull())
        level.painter->begin(level.target);
    // Every painter starts with antialiased shapes and text and smooth image scaling.
    level.painter->setRenderHint(QPainter::Antialiasing);
    level.painter->setRenderHint(QPainter::TextAntialiasing);
    level.painter->setRenderHint(QPainter::SmoothPixmapTransform);
    m_impl->levels.push_back(std::move(level));
}

Painter::~Painter()
{
    // Unbalanced groups are composited so that nothing drawn is lost.
    while (m_impl->levels.size() > 1)
        endGroup({});
    // The base painter is ended only if begin succeeded.
    if (m_impl->painter().isActive())
        m_impl->painter().end();
}

int Painter::deviceWidth() const
{
    return m_impl->width;
}
int Painter::deviceHeight() const
{
    return m_impl->height;
}

void Painter::save()
{
    // Qt's state is saved together with this level's clip count and pixel-rectangle flag, so
    // restore undoes all three at once.
    m_impl->painter().save();
    ++m_impl->top().savedDepth;
    m_impl->top().savedClips.push_back(m_impl->top().clips.size());
    m_impl->top().savedClipIsPixelRect.push_back(m_impl->top().clipIsPixelRect);
}

void Painter::restore()
{
    auto& level = m_impl->top();
    // A restore without a matching save on this level is ignored, which stops it from popping
    // state that belongs to the level below.
    if (level.savedDepth == 0)
        return;
    --level.savedDepth;
    // Clips added since the matching save are dropped by shrinking the list back to the saved
    // count.
    level.clips.resize(level.savedClips.back());
    level.savedClips.pop_back();
    m_impl->painter().restore();
    m_impl->top().clipIsPixelRect = m_impl->top().savedClipIsPixelRect.back();
    m_impl->top().savedClipIsPixelRect.pop_back();
}

void Painter::limitTo(const std::vector<RectF>& deviceRects)
{
    QRegion region;
    for (const RectF& r : deviceRects)
        region += QRectF(r.x, r.y, r.width, r.height).toAlignedRect();
    auto& base = m_impl->levels.front();
    // A limit applies only on the base level, with no save outstanding and a real target;
    // otherwise the call does nothing and the redraw stays full.
    if (m_impl->levels.size() != 1 || base.savedDepth != 0 || !base.target || base.target->isNull())
        return;
    m_impl->limit = region.intersected(QRect(0, 0, m_impl->width, m_impl->height));
    // The whole bitmap is recorded as what the level would cover, so that deviceClipBounds can
    // answer as if there were no limit.
    base.unlimited = QRectF(0, 0, m_impl->width, m_impl->height);
    base.clips.clear();
    // setClipRegion replaces any earlier clip, which is why the recorded clips are cleared.
    base.painter->setClipRegion(m_impl->limit);
}

Transform Painter::transform() const
{
    const QPoint o = m_impl->top().offset;
    // The level's world transform is relative to its own image, so the level's offset is applied
    // after it to give a device transform.
    return fromQ(m_impl->painter().worldTransform() * QTransform::fromTranslate(o.x(), o.y()));
}

void Painter::setTransform(const Transform& transform)
{
    // The level's offset is subtracted after the device transform, so callers work in device
    // coordinates at every group depth.
    m_impl->painter().setWorldTransform(toQ(transform) * m_impl->toLevel());
}

void Painter::concat(const Transform& transform)
{
    // Combining puts the new transform before the current one, so it acts in the current local
    // coordinates.
    m_impl->painter().setWorldTransform(toQ(transform), true);
}

double Painter::opacity() const
{
    return m_impl->painter().opacity();
}
void Painter::setOpacity(double opacity)
{
    m_impl->painter().setOpacity(std::clamp(opacity, 0.0, 1.0));
}
void Painter::setAntialiasing(bool on)
{
    m_impl->painter().setRenderHint(QPainter::Antialiasing, on);
}
void Painter::setSmoothImageScaling(bool on)
{
    m_impl->painter().setRenderHint(QPainter::SmoothPixmapTransform, on);
}
void Painter::setCompositionMode(CompositionMode mode)
{
    m_impl->painter().setCompositionMode(toQ(mode));
}

void Painter::clipToRect(const RectF& rect)
{
    const QRectF r(rect.x, rect.y, rect.width, rect.height);
    // Clip bounds are recorded only during a limited redraw, mapped by the world transform into
    // the level's pixels.
    if (!m_impl->limit.isEmpty())
        m_impl->top().clips.push_back(m_impl->painter().worldTransform().mapRect(r));
    // A rotation or shear makes the clip non-rectangular in pixels, so tiles are refused until a
    // restore brings back the saved flag.
    if (m_impl->painter().worldTransform().type() > QTransform::TxScale)
        m_impl->top().clipIsPixelRect = false;
    m_impl->painter().setClipRect(r, Qt::IntersectClip);
}

void Painter::clipToPath(const PathData& path, bool evenOdd)
{
    const QPainterPath qpath = toQ(path, evenOdd);
    if (!m_impl->limit.isEmpty())
        m_impl->top().clips.push_back(m_impl->painter().worldTransform().mapRect(qpath.boundingRect()));
    // Any clip to a path may be antialiased, so tiles are refused from here on.
    m_impl->top().clipIsPixelRect = false;
    m_impl->painter().setClipPath(qpath, Qt::IntersectClip);
}

RectF Painter::deviceClipBounds() const
{
    const QPainter& p = m_impl->painter();
    if (!m_impl->limit.isEmpty()) {
        // The bounds a full redraw would see, so that groups and kept pictures come out the same.
        const auto& level = m_impl->top();
        QRectF bounds = level.unlimited;
        if (!level.clips.empty()) {
            // Intersects every clip recorded on the level.
            QRectF clip = level.clips.front();
            for (std::size_t i = 1; i < level.clips.size(); ++i)
                clip &= level.clips[i];
            const QTransform& world = p.worldTransform();
            // The round trip through the inverse and back widens a rotated clip to the box of its
            // logical bounds, matching the bounds the unlimited branch gets from clipBoundingRect.
            clip = world.mapRect(world.inverted().mapRect(clip));
            // Clips are kept in the level's pixels, so they are moved by the offset into device
            // space.
            bounds = bounds.intersected(clip.translated(level.offset));
        }
        return { bounds.x(), bounds.y(), bounds.width(), bounds.height() };
    }
    const QPoint o = m_impl->top().offset;
    // Without a limit, the answer is the level's image cut to the clip's bounds and then moved
    // into device space by the level's offset.
    QRectF levelRect(0, 0, m_impl->top().target->width(), m_impl->top().target->height());
    if (p.hasClipping())
        levelRect = levelRect.intersected(p.worldTransform().mapRect(p.clipBoundingRect()));
    levelRect.translate(o);
    return { levelRect.x(), levelRect.y(), levelRect.width(), levelRect.height() };
}

void Painter::fillRect(const RectF& rect, const Rgba& color)
{
    m_impl->painter().fillRect(QRectF(rect.x, rect.y, rect.width, rect.height), toQColor(color));
}

void Painter::fillPath(const PathData& path, const Rgba& color, bool evenOdd)
{
    m_impl->painter().fillPath(toQ(path, evenOdd), toQColor(color));
}

void Painter::fillPathReusingPixels(const PathData& path, const Rgba& color, bool evenOdd)
{
    QPainter& p = m_impl->painter();
    FillTileCache& cache = FillTileCache::forThisThread();
    // An empty path, or a painter state that a tile cannot reproduce, falls back to a plain fill.
    if (path.empty() || !m_impl->blendsCoverage(cache)) {
        fillPath(path, color, evenOdd);
        return;
    }
    // The bounds come from every point, control points included. A cubic lies inside the hull of
    // its points, so the box always contains the fill, though it may be larger. closePath adds no
    // point.
    double minX = path[0].points[0].x, maxX = minX, minY = path[0].points[0].y, maxY = minY;
    for (const PathElement& e : path) {
        const int points = e.kind == PathElementKind::curveTo ? 3 : e.kind == PathElementKind::closePath ? 0 : 1;
        for (int i = 0; i < points; ++i) {
            minX = std::min(minX, e.points[i].x);
            maxX = std::max(maxX, e.points[i].x);
            minY = std::min(minY, e.points[i].y);
            maxY = std::max(maxY, e.points[i].y);
        }
    }
    const QTransform t = p.worldTransform();
    // The world transform maps into the top level's image, so the box and the tile position are in
    // that level's pixels.
    const QRectF device = t.mapRect(QRectF(minX, minY, maxX - minX, maxY - minY));
    if (!withinReach(device.left(), device.top(), device.right(), device.bottom())) {
        fillPath(path, color, evenOdd);
        return;
    }
    // The tile starts a whole pixel before the path's bounds, so antialiased edges fall inside it.
    const double x = std::floor(device.left()) - 1;
    const double y = std::floor(device.top()) - 1;
    // The translation is taken relative to the tile corner, so the same path moved by whole pixels
    // keeps the same key and reuses its coverage.
    FillTileKey key { path, { t.m11(), t.m12(), t.m21(), t.m22(), t.dx() - x, t.dy() - y }, p.renderHints(), evenOdd };
    const QTransform toTile = toQ(key.toTile);
    const QRectF inTile = toTile.mapRect(QRectF(minX, minY, maxX - minX, maxY - minY));
    // The tile reaches one pixel past the rounded-up far edge: a shape that ends at 20.7 in the
    // tile gives a width of 22.
    const int width = static_cast<int>(std::ceil(inTile.right())) + 1;
    const int height = static_cast<int>(std::ceil(inTile.bottom())) + 1;
    // A degenerate size, or a tile above the pixel budget, is filled directly instead.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > FillTileCache::largestTilePixels) {
        fillPath(path, color, evenOdd);
        return;
    }
    FillCoverage unkept;
    const FillCoverage& coverage = keptOrNewCoverage(cache, std::move(key), unkept,
        [&](const FillTileKey& k) { return cache.rasterise(toQ(path, evenOdd), toTile, k.hints, width, height); });
    m_impl->blend(coverage, static_cast<int>(x), static_cast<int>(y), color);
}

bool Painter::fillShapeReusingPixels(const RoundedRectShape& shape, const Rgba& color)
{
    // Returns false when the caller must draw the shape by other means, and true when it was
    // handled here, including when nothing needed drawing.
    QPainter& p = m_impl->painter();
    FillTileCache& cache = FillTileCache::forThisThread();
    // A ring is filled even-odd, so that its inner shape makes a hole.
    const bool evenOdd = shape.ringWidth > 0;
    const QTransform t = p.worldTransform();
    // Only a rectangle that stays one on whole or fractional pixels, antialiased as Qt antialiases,
    // is covered from its geometry; the rest is the path's.
    if (!m_impl->blendsCoverage(cache) || t.type() > QTransform::TxScale || !p.testRenderHint(QPainter::Antialiasing))
        return false;
    // The shape is mapped into the level's pixels by the current scale and translation.
    const DeviceShape device = DeviceShape::map(shape, fromQ(t));
    const DeviceRoundedRect& bounds = device.outer;
    if (!withinReach(bounds.x0, bounds.y0, bounds.x1, bounds.y1))
        return false;
    // An empty or inverted shape draws nothing, yet still counts as handled.
    if (bounds.x1 <= bounds.x0 || bounds.y1 <= bounds.y0)
        return true;
    // Tiles are laid out as for a path, a whole pixel before the shape.
    const double x = std::floor(bounds.x0) - 1;
    const double y = std::floor(bounds.y0) - 1;
    // For x0 5.2 and x1 15.8, x is 4 and the width is ceil(11.8) + 1 = 13.
    const int width = static_cast<int>(std::ceil(bounds.x1 - x)) + 1;
    const int height = static_cast<int>(std::ceil(bounds.y1 - y)) + 1;
    if (static_cast<long long>(width) * height > FillTileCache::largestTilePixels)
        return false;
    FillCoverage unkept;
    const FillCoverage& coverage
        = keptOrNewCoverage(cache, FillTileKey { {}, {}, p.renderHints(), evenOdd, device.translated(-x, -y) }, unkept,
            [&](const FillTileKey& k) { return shapeCoverage(k.shape, width, height); });
    m_impl->blend(coverage, static_cast<int>(x), static_cast<int>(y), color);
    return true;
}

void Painter::Impl::blend(const FillCoverage& coverage, int x, int y, const Rgba& color)
{
    QPainter& p = painter();
    FillTileCache& cache = FillTileCache::forThisThread();
    const std::uint32_t solid = cache.solidPixel(color, p.opacity());
    // A solid value of zero leaves the target as it was, so the blend is skipped.
    if (solid == 0)
        return;
    QImage& target = *top().target;
    // With no clip and a premultiplied target, the coverage is blended straight into the image's
    // pixels; otherwise it goes through QPainter so that the clip applies.
    if (!p.hasClipping() && target.format() == QImage::Format_ARGB32_Premultiplied) {
        coverage.blendOnto(target, x, y, solid);
        return;
    }
    // Qt clips what it composites; the coloured tile lands on whole pixels without a transform.
    QImage& tile = cache.scratchTile(coverage.width, coverage.height);
    coverage.paintOnto(tile, solid);
    const QTransform t = p.worldTransform();
    const double opacity = p.opacity();
    // The solid pixel already carries the painter's opacity, so opacity is set to 1 to avoid
    // applying it twice, and the transform is cleared so the tile lands on whole pixels.
    p.resetTransform();
    if (opacity != 1)
        p.setOpacity(1);
    p.drawImage(QPoint(x, y), tile, QRect(0, 0, coverage.width, coverage.height));
    if (opacity != 1)
        p.setOpacity(opacity);
    p.setWorldTransform(t);
    // Repainting the covered area with zero keeps this colour from carrying over into the next use
    // of the shared scratch tile.
    coverage.paintOnto(tile, 0);
}

void Painter::setFillReuse(FillReuse reuse)
{
    FillTileCache& cache = FillTileCache::forThisThread();
    // Every change of mode empties the cache: plainFill turns tiles off, and only keptCoverage
    // stores coverage between fills.
    cache.clear();
    cache.enabled = reuse != FillReuse::plainFill;
    cache.keeping = reuse == FillReuse::keptCoverage;
}

void Painter::strokePath(const PathData& path, const Rgba& color, const StrokeStyle& style)
{
    QPen pen(toQColor(color));
    pen.setWidthF(style.width);
    pen.setCapStyle(style.cap == LineCap::round ? Qt::RoundCap
            : style.cap == LineCap::square      ? Qt::SquareCap
                                                : Qt::FlatCap);
    pen.setJoinStyle(style.join == LineJoin::round ? Qt::RoundJoin
            : style.join == LineJoin::bevel        ? Qt::BevelJoin
                                                   : Qt::SvgMiterJoin);
    pen.setMiterLimit(style.miterLimit);
    // Dashing is skipped when the width is zero or below, because the lengths are divided by the
    // width.
    if (!style.dashPattern.empty() && style.width > 0) {
        // Qt measures dashes in pen widths.
        QList<qreal> dashes;
        for (double d : style.dashPattern)
            dashes.append(d / style.width);
        // An odd count is doubled, so that [2, 1, 3] becomes [2, 1, 3, 2, 1, 3] and dashes and
        // gaps keep alternating.
        if (dashes.size() % 2)
            dashes.append(dashes);
        pen.setDashPattern(dashes);
        // The phase is also in pen widths: a phase of 4 at width 2 gives an offset of 2.
        pen.setDashOffset(style.dashPhase / style.width);
    }
    m_impl->painter().strokePath(toQ(path, false), pen);
}

void Painter::fillLinearGradient(
    const PathData& path, const std::vector<GradientStop>& stops, const PointF& start, const PointF& end)
{
    QLinearGradient gradient(start.x, start.y, end.x, end.y);
    for (const GradientStop& stop : stops)
        gradient.setColorAt(std::clamp(stop.location, 0.0, 1.0), toQColor(stop.color));
    m_impl->painter().fillPath(toQ(path, false), QBrush(gradient));
}

void Painter::drawBitmap(const Bitmap& bitmap, const RectF& destination, std::optional<RectF> source)
{
    if (bitmap.isNull())
        return;
    // Without a source rectangle, the whole bitmap is drawn.
    const RectF s = source.value_or(RectF { 0, 0, double(bitmap.width()), double(bitmap.height()) });
    m_impl->painter().drawImage(QRectF(destination.x, destination.y, destination.width, destination.height),
        bitmap.impl().image, QRectF(s.x, s.y, s.width, s.height));
}

void Painter::drawText(
    const std::string& text, const FontFace& font, const Rgba& color, const RectF& rect, const TextStyle& style)
{
    QPainter& p = m_impl->painter();
    // The font, the pen and the clip to the text rectangle are undone by the restore at the end.
    p.save();
    p.setFont(font.impl().font);
    p.setPen(toQColor(color));
    int flags = Qt::AlignTop;
    switch (style.alignment) {
    case TextAlignment::left:
        flags |= Qt::AlignLeft;
        break;
    case TextAlignment::center:
        flags |= Qt::AlignHCenter;
        break;
    case TextAlignment::right:
        flags |= Qt::AlignRight;
        break;
    case TextAlignment::justified:
        flags |= Qt::AlignJustify;
        break;
    }
    QString string = QString::fromStdString(text);
    if (style.wrapped) {
        flags |= Qt::TextWordWrap;
    } else if (style.truncation != TextTruncation::none) {
        QStringList lines = string.split(u'\n');
        for (QString& line : lines)
            line = QString::fromStdString(font.truncated(line.toStdString(), rect.width, style.truncation));
        string = lines.join(u'\n');
    }
    p.setClipRect(QRectF(rect.x, rect.y, rect.width, rect.height), Qt::IntersectClip);
    p.drawText(QRectF(rect.x, rect.y, rect.width, rect.height), flags, string);
    p.restore();
}

void Painter::beginGroup(const RectF& deviceBounds)
{
    const RectF clip = deviceClipBounds();
    QRectF bounds = QRectF(deviceBounds.x, deviceBounds.y, deviceBounds.width, deviceBounds.height)
                        .intersected(QRectF(clip.x, clip.y, clip.width, clip.height));
    // The group covers its requested bounds inside the current clip, in whole pixels; an empty
    // result still gets a 1×1 image at the origin, so every level has a working painter.
    QRect pixels = bounds.isEmpty() ? QRect(0, 0, 1, 1) : bounds.toAlignedRect();
    const QRectF unlimited(pixels);
    // A limited redraw draws only the group's pixels inside the limit; the window widens the limit
    // over any group whose shadow reaches into it.
    if (!m_impl->limit.isEmpty()) {
        // During a limited redraw, the image shrinks to the limit's bounding box. If that leaves
        // nothing, one pixel at the group's corner keeps the level valid, while unlimited keeps
        // the full size for deviceClipBounds.
        pixels = pixels.intersected(m_impl->limit.boundingRect());
        if (pixels.isEmpty())
            pixels = QRect(unlimited.toAlignedRect().topLeft(), QSize(1, 1));
    }
    // The current device transform, which the group's painter starts from.
    const QTransform logical = m_impl->painter().worldTransform()
        * QTransform::fromTranslate(m_impl->top().offset.x(), m_impl->top().offset.y());
    const auto hints = m_impl->painter().renderHints();

    Impl::Level level;
    level.ownImage = std::make_unique<QImage>(makeImage(pixels.width(), pixels.height()));
    level.target = level.ownImage.get();
    level.offset = pixels.topLeft();
    level.unlimited = unlimited;
    level.painter = std::make_unique<QPainter>(level.target);
    // Only the render hints are carried over; the new painter starts at full opacity and
    // source-over, and endGroup applies the parent's settings when it composites.
    level.painter->setRenderHints(hints);
    // The group's top-left is subtracted, so device coordinates land in the group's small image.
    level.painter->setWorldTransform(logical * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
    m_impl->levels.push_back(std::move(level));
}

void Painter::endGroup(const GroupOptions& options)
{
    // Called without an open group, it does nothing.
    if (m_impl->levels.size() < 2)
        return;
    Impl::Level group = std::move(m_impl->levels.back());
    m_impl->levels.pop_back();
    // The group's painter is ended before its image is read.
    group.painter->end();
    QImage& image = *group.ownImage;

    if (options.mask) {
        // Destination-in touches only the pixels a fill covers, so the mask is drawn whole as an image.
        QImage mask = makeImage(image.width(), image.height());
        {
            QPainter maskPainter(&mask);
            maskPainter.setRenderHint(QPainter::Antialiasing);
            // The mask transform maps to device pixels, so the group's offset is subtracted to
            // reach the image.
            maskPainter.setWorldTransform(
                toQ(options.maskTransform) * QTransform::fromTranslate(-group.offset.x(), -group.offset.y()));
            // Black gives full alpha wherever the mask covers, and antialiased edges give partial
            // alpha.
            maskPainter.fillPath(toQ(*options.mask, false), Qt::black);
        }
        QPainter masker(&image);
        masker.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // Destination-in keeps each group pixel scaled by the mask's alpha, and clears pixels the
        // mask leaves empty.
        masker.drawImage(0, 0, mask);
    }

    QPainter& parent = m_impl->painter();
    // The parent's transform, mode and opacity are changed only for compositing, and are restored
    // afterwards.
    parent.save();
    parent.resetTransform();
    parent.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The group's opacity multiplies the parent's: 0.5 inside an opacity of 0.8 gives 0.4.
    parent.setOpacity(parent.opacity() * std::clamp(options.opacity, 0.0, 1.0));
    // The group's position relative to the parent level's image.
    const QPoint at = group.offset - m_impl->top().offset;

    if (options.shadow && options.shadow->color.alpha > 0) {
        const GroupShadow& s = *options.shadow;
        // The padding leaves room for the blur to spread: a blur radius of 4 gives ceil(6) + 1 = 7
        // pixels on each side.
        const int pad = static_cast<int>(std::ceil(s.blurRadius * 1.5)) + 1;
        QImage shadow = makeImage(image.width() + 2 * pad, image.height() + 2 * pad);
        {
            QPainter sp(&shadow);
            sp.drawImage(pad, pad, image);
            // Source-in recolours the copied group to the shadow colour while keeping the group's
            // alpha as the shadow's shape.
            sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            sp.fillRect(shadow.rect(), toQColor(s.color));
        }
        blur(shadow, s.blurRadius);
        // The shadow is drawn before the group, so it lies beneath it, shifted back by the padding
        // and moved by the offset.
        parent.drawImage(QPointF(at.x() - pad + s.offsetX, at.y() - pad + s.offsetY), shadow);
    }
    parent.drawImage(at, image);
    parent.restore();
}

} // namespace platform::qt
