#pragma once

#include "Platform/Graphics/Geometry.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {

class Layer;

// Tells the windows' trackers that a layer is about to change in a way that shows (a property, its
// place in the tree), while it still shows as last drawn; nullptr when what changes is not known.
// Layers call it; a separate header keeps Layer's interface, which nearly every file includes, as it is.
void layerWillChange(Layer* layer);
// A layer's own drawing changes (a view's redraw): tells the trackers, with a margin in points for
// drawing that strays past the bounds (focus rings), and asks for a redraw.
void layerNeedsDisplay(Layer& layer, double margin);
// What asks the windows to redraw after layerNeedsDisplay; one per process.
void setLayerDamageHandler(std::function<void()> handler);
// A count that grows whenever the layer or one under it is about to change where it shows, for a
// layer that keeps what it derives from its subtree; counting starts at a layer's first call.
std::uint64_t layerSubtreeChanges(const Layer& layer);
// Forgets what was kept about a layer that goes.
void layerGone(const Layer& layer);
// Keeps a list of the layers that cast a shadow: their blur reaches past their bounds.
void layerShadowChanged(Layer& layer, bool casts);

// What a kept picture of layer trees needs redrawn: the device rectangles each changed layer
// covered when last drawn and covers now. Main thread only, as layers are.
class LayerDamage {
public:
    // A tree drawn into the picture, with the transform from its root's bounds space to pixels.
    struct Root {
        Layer* layer = nullptr;
        AffineTransform toDevice;
        bool operator==(const Root&) const = default;
    };

    LayerDamage();
    ~LayerDamage();
    LayerDamage(const LayerDamage&) = delete;
    LayerDamage& operator=(const LayerDamage&) = delete;

    // The whole picture needs drawing again.
    void invalidate() { m_whole = true; }
    // A layer of a drawn tree will change: what it covered goes, and what it will cover comes.
    void layerWillChange(Layer& layer);
    // A layer's own drawing changes (a view's redraw), with a margin in points for drawing that
    // strays past its bounds (focus rings).
    void layerNeedsDisplay(Layer& layer, double margin);

    // The pixels to redraw before drawing `roots` into a picture of `pixels` (device rectangles,
    // whole pixels), or nothing when the whole picture must be drawn. Starts a new frame: later
    // changes count against these trees.
    std::optional<std::vector<Rect>> takeDamage(const std::vector<Root>& roots, Size pixels);

    // The device rectangle a layer's subtree covers when drawn under `toDevice`, shadows included.
    static Rect deviceExtent(const Layer& layer, const AffineTransform& toDevice);

private:
    // The transform from the layer's bounds space to pixels in the last drawn trees, if it is in one.
    std::optional<AffineTransform> toDevice(
        const Layer& layer, const std::vector<Root>& roots, bool* changedAbove = nullptr) const;
    void add(const Rect& rect);
    bool isChanged(const Layer* layer) const;

    std::vector<Root> m_roots;
    std::vector<Rect> m_rects;
    // Weak, so that a new layer at a dead one's address is not taken for it.
    std::unordered_map<const Layer*, std::weak_ptr<Layer>> m_changed;
    bool m_whole = true;
};

} // namespace platform
