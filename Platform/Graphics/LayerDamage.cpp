/*
 * Tracks which device pixels of kept pictures of layer trees must be redrawn. Free functions take
 * notices from layers and pass them to every live LayerDamage; they also keep per-layer change
 * counts and the set of shadow-casting layers. A tracker adds a layer's old device extent when
 * layerWillChange arrives and remembers the layer. takeDamage then adds the new extents against
 * the roots being drawn, widens the result around any shadow caster it touches, and starts a new
 * frame. Until the first takeDamage, and whenever the roots differ or a change can't be placed,
 * the whole picture is reported instead.
 */
#include "Platform/Graphics/LayerDamage.hpp"

#include "Platform/Graphics/Layer.hpp"
#include "Platform/Graphics/LayerRenderer.hpp"
#include "Platform/Graphics/ShapeLayer.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace platform {

namespace {

    // Past this many rectangles one bounding rectangle is cheaper to clip to.
    constexpr std::size_t mostRects = 32;
    // Whole pixels added around every damaged rectangle for antialiased edges.
    constexpr double edgePixels = 2;

    // Every live LayerDamage in construction order; the constructor and destructor keep this list
    // current.
    std::vector<LayerDamage*>& trackers()
    {
        static std::vector<LayerDamage*> list;
        return list;
    }

    // Only layers that asked for a count through layerSubtreeChanges are entered; other layers are
    // never counted.
    std::unordered_map<const Layer*, std::uint64_t>& subtreeCounts()
    {
        static std::unordered_map<const Layer*, std::uint64_t> counts;
        return counts;
    }

    // Raw addresses kept by layerShadowChanged, which takeDamage walks to widen damage around
    // blurred shadows.
    std::unordered_set<Layer*>& shadowCasters()
    {
        static std::unordered_set<Layer*> set;
        return set;
    }

    // Widens by edgePixels on every side and snaps outward to whole pixels: (10.3, 5.5, 4, 4)
    // spans x 8 to 17 and y 3 to 12, giving (8, 3, 9, 9).
    Rect aligned(const Rect& r)
    {
        const double x0 = std::floor(r.minX() - edgePixels);
        const double y0 = std::floor(r.minY() - edgePixels);
        return { x0, y0, std::ceil(r.maxX() + edgePixels) - x0, std::ceil(r.maxY() + edgePixels) - y0 };
    }

} // namespace

void layerWillChange(Layer* layer)
{
    // The empty check skips the ancestor walk when no layer is counted.
    if (auto& counts = subtreeCounts(); !counts.empty()) {
        // An unknown change may touch any subtree, so every counted layer grows.
        if (!layer) {
            for (auto& [counted, count] : counts)
                ++count;
        } else {
            // keep holds each superlayer alive while the walk stands on it, since superlayer()
            // returns a temporary locked pointer.
            std::shared_ptr<Layer> keep;
            for (const Layer* at = layer; at; at = (keep = at->superlayer()).get())
                if (auto it = counts.find(at); it != counts.end())
                    ++it->second;
        }
    }
    // With no layer the trackers can't place the change, so each one redraws its whole picture.
    for (auto* tracker : trackers()) {
        if (layer)
            tracker->layerWillChange(*layer);
        else
            tracker->invalidate();
    }
}

namespace {

    std::function<void()>& damageHandler()
    {
        static std::function<void()> handler;
        return handler;
    }

} // namespace

// Damage reaches the trackers before the handler asks for the redraw that will collect it.
void layerNeedsDisplay(Layer& layer, double margin)
{
    for (auto* tracker : trackers())
        tracker->layerNeedsDisplay(layer, margin);
    if (auto& handler = damageHandler())
        handler();
}

void setLayerDamageHandler(std::function<void()> handler)
{
    damageHandler() = std::move(handler);
}

// operator[] enters a zero count on the first call; from then on layerWillChange counts changes to
// this layer and any layer under it.
std::uint64_t layerSubtreeChanges(const Layer& layer)
{
    return subtreeCounts()[&layer];
}

// Erasing keeps a later layer at the same address from starting at this one's count.
void layerGone(const Layer& layer)
{
    if (auto& counts = subtreeCounts(); !counts.empty())
        counts.erase(&layer);
}

void layerShadowChanged(Layer& layer, bool casts)
{
    if (casts)
        shadowCasters().insert(&layer);
    else
        shadowCasters().erase(&layer);
}

LayerDamage::LayerDamage()
{
    // Registering here lets layerWillChange and layerNeedsDisplay reach this tracker until its
    // destructor removes it.
    trackers().push_back(this);
}

LayerDamage::~LayerDamage()
{
    std::erase(trackers(), this);
}

Rect LayerDamage::deviceExtent(const Layer& layer, const AffineTransform& toDevice)
{
    if (layer.isHidden())
        return {};
    // Presented bounds, so a layer in the middle of an animation is measured where it shows now.
    const Rect bounds = layer.presented("bounds", layer.bounds());
    Rect extent = toDevice.applyToRect(bounds);
    // A shape's path and its stroke may lie anywhere, not only in the bounds.
    if (const auto* shape = dynamic_cast<const ShapeLayer*>(&layer); shape && !layer.masksToBounds()) {
        const Rect path = shape->path().boundingBox();
        // A degenerate box, such as a horizontal line's, still counts when it has a width or a
        // height.
        if (!path.isEmpty() || path.width() > 0 || path.height() > 0) {
            // When stroked, the path grows by five times the line width plus one point, otherwise
            // by one point: a 2-point stroke grows it by 11 points.
            const double stroke = shape->strokeColor() ? shape->lineWidth() * 5 + 1 : 1;
            extent = extent.united(toDevice.applyToRect(path.insetBy(-stroke, -stroke)));
        }
    }
    // Masking clips the sublayers and cuts the shadow away, as the renderer does, so only the
    // bounds count then.
    if (!layer.masksToBounds()) {
        const AffineTransform space = LayerRenderer::sublayerSpace(layer, toDevice);
        for (const auto& sub : layer.sublayers())
            extent = extent.united(deviceExtent(*sub, LayerRenderer::placement(*sub).concatenating(space)));
        // The renderer's group widens by about twice the blur and the offset, and the blur spreads
        // as far again.
        if (layer.presented("shadowOpacity", double(layer.shadowOpacity())) > 0) {
            // Device units per layer point, read from the length of the transform's first column.
            const double scale = std::hypot(toDevice.m11, toDevice.m12);
            const Size offset = layer.presented("shadowOffset", layer.shadowOffset());
            // Example: radius 3 and offset (0, -3) give 12 + 9 = 21 points; at scale 2 that is 42,
            // plus 4, so 46 pixels on each side.
            const double margin = (layer.presented("shadowRadius", layer.shadowRadius()) * 4
                                      + (std::fabs(offset.width) + std::fabs(offset.height)) * 3)
                    * std::max(scale, 1.0)
                + 4;
            extent = extent.insetBy(-margin, -margin);
        }
    }
    return extent;
}

std::optional<AffineTransform> LayerDamage::toDevice(
    const Layer& layer, const std::vector<Root>& roots, bool* changedAbove) const
{
    // The chain runs from the layer up to its topmost ancestor, and keep holds each ancestor alive
    // while the chain points at it.
    std::vector<const Layer*> chain { &layer };
    std::vector<std::shared_ptr<Layer>> keep;
    while (auto parent = chain.back()->superlayer()) {
        chain.push_back(parent.get());
        keep.push_back(std::move(parent));
    }
    // Only ancestors are checked, not the layer itself.
    if (changedAbove)
        *changedAbove = std::any_of(chain.begin() + 1, chain.end(), [&](const Layer* l) { return isChanged(l); });
    auto root = std::find_if(roots.begin(), roots.end(), [&](const Root& r) { return r.layer == chain.back(); });
    // A layer whose topmost ancestor is not a drawn root is not in the picture.
    if (root == roots.end())
        return std::nullopt;
    AffineTransform transform = root->toDevice;
    // Walks down from the root, composing each layer's placement with its parent's sublayer space
    // just as drawLayer does, so the result matches the renderer's transform; the root's own
    // placement is never applied.
    for (std::size_t i = chain.size() - 1; i-- > 0;)
        transform
            = LayerRenderer::placement(*chain[i]).concatenating(LayerRenderer::sublayerSpace(*chain[i + 1], transform));
    return transform;
}

void LayerDamage::add(const Rect& rect)
{
    if (rect.isEmpty())
        return;
    m_rects.push_back(aligned(rect));
    // Past mostRects the whole list collapses into its bounding rectangle.
    if (m_rects.size() > mostRects) {
        Rect all;
        for (const Rect& r : m_rects)
            all = all.united(r);
        m_rects = { all };
    }
}

bool LayerDamage::isChanged(const Layer* layer) const
{
    auto it = m_changed.find(layer);
    // An expired entry belongs to a dead layer, even if a new layer now sits at the same address.
    return it != m_changed.end() && !it->second.expired();
}

void LayerDamage::layerWillChange(Layer& layer)
{
    // Once a layer is recorded, its old extent is already in, so a repeat adds nothing.
    if (m_whole || isChanged(&layer))
        return;
    // Layers outside the drawn trees are counted when they join one (that is a change too).
    bool changedAbove = false;
    const auto transform = toDevice(layer, m_roots, &changedAbove);
    if (!transform)
        return;
    // A changed ancestor's old and new extents already cover the layer.
    if (!changedAbove)
        add(deviceExtent(layer, *transform));
    // A layer not owned by a shared_ptr can't be found again in takeDamage, so its new extent is
    // unknown and the whole picture goes.
    auto weak = layer.weak_from_this();
    if (weak.expired()) {
        m_whole = true;
        return;
    }
    m_changed[&layer] = std::move(weak);
}

void LayerDamage::layerNeedsDisplay(Layer& layer, double margin)
{
    if (m_whole)
        return;
    const auto transform = toDevice(layer, m_roots);
    if (!transform)
        return;
    // The margin is in points: a 3-point ring at scale 2 grows the rectangle by 6 pixels, and
    // below scale 1 the points count as pixels.
    const double grow = margin * std::max(1.0, std::hypot(transform->m11, transform->m12));
    // Where it moves or resizes, its own notices add the new place.
    add(transform->applyToRect(layer.presented("bounds", layer.bounds())).insetBy(-grow, -grow));
}

std::optional<std::vector<Rect>> LayerDamage::takeDamage(const std::vector<Root>& roots, Size pixels)
{
    // Different roots or transforms make the recorded old extents meaningless.
    const bool whole = m_whole || roots != m_roots;
    std::vector<Rect> rects;
    if (!whole) {
        rects = std::move(m_rects);
        m_rects.clear();
        // Each surviving changed layer adds where it shows now, measured against the new roots;
        // add() collects these in the emptied m_rects.
        for (const auto& [address, weak] : m_changed) {
            auto layer = weak.lock();
            if (!layer)
                continue;
            bool changedAbove = false;
            if (auto transform = toDevice(*layer, roots, &changedAbove); transform && !changedAbove)
                add(deviceExtent(*layer, *transform));
        }
        for (Rect& r : m_rects)
            rects.push_back(r);
        m_rects.clear();
        // A shadow is blurred from its whole group: a group cut by the damage would cast a different
        // shadow into it, so any caster the damage touches is redrawn whole.
        for (bool grown = !rects.empty(); grown;) {
            // Looping until a pass adds nothing lets one caster's added extent pull in another
            // caster it touches.
            grown = false;
            for (Layer* caster : shadowCasters()) {
                if (caster->isHidden() || caster->masksToBounds())
                    continue;
                const auto transform = toDevice(*caster, roots);
                if (!transform)
                    continue;
                const Rect extent = aligned(deviceExtent(*caster, *transform));
                const bool touches
                    = std::any_of(rects.begin(), rects.end(), [&](const Rect& r) { return r.intersects(extent); });
                const bool covered
                    = std::any_of(rects.begin(), rects.end(), [&](const Rect& r) { return r.contains(extent); });
                // A caster already inside a single rectangle needs nothing more.
                if (touches && !covered) {
                    rects.push_back(extent);
                    grown = true;
                }
            }
        }
        const Rect picture { 0, 0, pixels.width, pixels.height };
        // Rectangles wholly off the picture are dropped; the others are left unclipped.
        std::erase_if(rects, [&](const Rect& r) { return !r.intersects(picture); });
        if (rects.size() > mostRects) {
            Rect all;
            for (const Rect& r : rects)
                all = all.united(r);
            rects = { all };
        }
    }
    // Whatever is returned, these roots become the base for the next frame's changes and the whole
    // flag clears.
    m_roots = roots;
    m_rects.clear();
    m_changed.clear();
    m_whole = false;
    if (whole)
        return std::nullopt;
    return rects;
}

} // namespace platform
