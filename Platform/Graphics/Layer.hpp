#pragma once

#include "Platform/Graphics/Animation.hpp"
#include "Platform/Graphics/CGImage.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Graphics/Path.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class GraphicsContext;
class Image;
class Layer;
class LayerLayoutManager;

// Where contents go inside the bounds when their size differs. "top" is the visual top.
enum class ContentsGravity {
    center,
    top,
    bottom,
    left,
    right,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
    resize,
    resizeAspect,
    resizeAspectFill
};

// The platform's gravity names ("center", "resizeAspectFill", ...).
const char* contentsGravityName(ContentsGravity gravity);
std::optional<ContentsGravity> contentsGravityFromName(const std::string& name);
// Where contents of `contentSize` points go in `bounds` under a gravity; `yUp` tells whether the
// visual top is the maximum-y edge.
Rect rectForContentsGravity(ContentsGravity gravity, Size contentSize, const Rect& bounds, bool yUp);

// What a layer shows as contents: an image (sized in points) or a bitmap (sized by contentsScale).
using LayerContents = std::variant<std::monostate, std::shared_ptr<Image>, CGImageRef>;

// The owner of a layer (a view) may answer its action lookups and draw its contents.
class LayerDelegate {
public:
    virtual ~LayerDelegate() = default;
    // An answer for the key: nothing means no opinion (the layer decides); a null action means
    // "no animation".
    virtual std::optional<std::shared_ptr<Animation>> actionForLayer(const Layer&, const std::string&)
    {
        return std::nullopt;
    }
    // Draws the layer's contents in its bounds space.
    virtual void drawLayer(Layer&, GraphicsContext&) { }
};

// A rectangle of drawing in a tree: geometry (bounds, position, anchor point), look (background,
// border, rounded and masked corners, opacity, shadow), contents with gravity, and sublayers drawn
// above it. Changes to animatable properties ask actionForKey whether to animate. Main thread only.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    static std::shared_ptr<Layer> make() { return std::make_shared<Layer>(); }

    Layer() = default;
    // A layer with `other`'s properties (no sublayers, no animations), as for a presentation copy.
    Layer(const Layer& other);
    Layer& operator=(const Layer&) = delete;
    virtual ~Layer();

    // Geometry. The frame is derived from position, anchor point and bounds size.
    const Rect& bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds);
    const Point& position() const { return m_position; }
    void setPosition(const Point& position);
    // The point of the bounds (unit coordinates) that sits at the position; (0.5, 0.5) by default.
    const Point& anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(const Point& anchorPoint);
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    double zPosition() const { return m_zPosition; }
    void setZPosition(double z) { m_zPosition = z; }
    // Scale and rotation about the anchor point, applied when the layer is drawn and hit-tested.
    // With a transform the frame is the bounding box of the transformed bounds.
    const AffineTransform& transform() const { return m_transform; }
    void setTransform(const AffineTransform& transform);
    // From this layer's bounds space to its superlayer's (position, anchor point and transform).
    AffineTransform transformToSuperlayer() const;

    // Look.
    const std::optional<Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<Color> color);
    const std::optional<Color>& borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<Color> color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    // Virtual so that a layer may report another radius than it keeps (the renderer reads this).
    virtual double cornerRadius() const { return m_cornerRadius; }
    virtual void setCornerRadius(double radius);
    // Which corners the radius rounds (CornerMask bits); all four by default.
    unsigned maskedCorners() const { return m_maskedCorners; }
    void setMaskedCorners(unsigned corners);
    // Clips contents and sublayers to the (rounded) bounds.
    bool masksToBounds() const { return m_masksToBounds; }
    // Whether the layer's drawing may run off the main thread. Stored only: the renderer draws
    // every layer where it draws the tree.
    bool drawsAsynchronously() const { return m_drawsAsynchronously; }
    void setDrawsAsynchronously(bool on) { m_drawsAsynchronously = on; }
    void setMasksToBounds(bool on);
    // Opacity of the whole subtree, composited as one.
    float opacity() const { return m_opacity; }
    void setOpacity(float opacity);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool allowsEdgeAntialiasing() const { return m_allowsEdgeAntialiasing; }
    void setAllowsEdgeAntialiasing(bool on) { m_allowsEdgeAntialiasing = on; }
    // The host view's flipping: sublayers are placed y-down when set.
    bool isGeometryFlipped() const { return m_geometryFlipped; }
    void setGeometryFlipped(bool flipped);
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    // Contents.
    const LayerContents& contents() const { return m_contents; }
    void setContents(LayerContents contents);
    ContentsGravity contentsGravity() const { return m_contentsGravity; }
    void setContentsGravity(ContentsGravity gravity);
    // Pixels per point of bitmap contents and of the backing the layer is drawn into.
    double contentsScale() const { return m_contentsScale; }
    void setContentsScale(double scale);

    // Shadow (offset in the layer's space, y-up unless flipped).
    const Color& shadowColor() const { return m_shadowColor; }
    void setShadowColor(Color color);
    float shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(float opacity);
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double radius);
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size offset);

    // Tree.
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return m_sublayers; }
    std::shared_ptr<Layer> superlayer() const { return m_superlayer.lock(); }
    void addSublayer(const std::shared_ptr<Layer>& layer);
    // Inserts at `index` (clamped to the count); a layer already in a tree moves.
    void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
    void insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void replaceSublayer(const Layer* old, const std::shared_ptr<Layer>& replacement);
    void setSublayers(std::vector<std::shared_ptr<Layer>> layers);
    void removeFromSuperlayer();

    // Lays the sublayers out whenever the bounds or the sublayers change; none by default.
    const std::shared_ptr<LayerLayoutManager>& layoutManager() const { return m_layoutManager; }
    void setLayoutManager(std::shared_ptr<LayerLayoutManager> manager);
    void layoutSublayers();

    // The deepest visible layer of this subtree under `point` (in the superlayer's space), or null.
    std::shared_ptr<Layer> hitTest(Point point);
    // Whether `point` (in this layer's bounds space) lies inside the bounds.
    virtual bool containsPoint(Point point) const;

    std::weak_ptr<LayerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<LayerDelegate> delegate) { m_delegate = std::move(delegate); }

    // Actions. The animation to run when the property `key` changes, or nullptr for none. The base
    // asks the delegate, then gives the default action.
    virtual std::shared_ptr<Animation> actionForKey(const std::string& key);
    // The implicit animation of an animatable key (the transaction's duration), else nullptr.
    static std::shared_ptr<Animation> defaultActionForKey(const std::string& key);

    // Animations. Adding under a key replaces (and ends) the animation that key held.
    void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key);
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::vector<std::string> animationKeys() const;
    // Drops finished animations (those removed on completion) and runs their completions.
    void removeFinishedAnimations(double now);

    // Key-value access to the animatable properties ("opacity", "position", "bounds", ...).
    virtual AnimatableValue valueForKey(const std::string& key) const;
    virtual bool setValueForKey(const std::string& key, const AnimatableValue& value);
    // The value shown now: the model value under any running animation of that key.
    AnimatableValue presentationValueForKey(const std::string& key) const;
    // A typed presentation value, falling back to `model`.
    template <typename T> T presented(const char* key, const T& model) const
    {
        if (m_animations.empty())
            return model;
        const AnimatableValue v = presentationValueForKey(key);
        if (const T* typed = std::get_if<T>(&v))
            return *typed;
        return model;
    }

    // Drawing: subclasses draw their own content in the bounds space; the delegate draws otherwise.
    virtual void drawInContext(GraphicsContext& context);
    bool needsDisplay() const { return m_needsDisplay; }
    void setNeedsDisplay() { m_needsDisplay = true; }
    void clearNeedsDisplay() { m_needsDisplay = false; }
    // Draws the layer tree into the context's current user space (the layer's bounds space).
    void renderInContext(GraphicsContext& context);

    // Whether the renderer has shown the layer; a layer first changes without animating.
    bool hasBeenPresented() const { return m_presented; }
    void markPresented() { m_presented = true; }

    // Point conversion between this layer's bounds space and its superlayer's.
    Point convertPointToSuperlayer(Point p) const;
    Point convertPointFromSuperlayer(Point p) const;

    // Called on the main thread whenever a layer changes in a way that shows (a property, the
    // sublayers), so that the windows hosting layer trees can redraw. One handler per process.
    static void setTreeChangeHandler(std::function<void()> handler);

protected:
    static void treeDidChange();
    // Call before an animatable property changes: runs the action for the key when there is one.
    void willChangeValueForKey(const std::string& key);

private:
    struct RunningAnimation {
        std::string key;
        std::shared_ptr<Animation> animation;
        double begin = 0;
    };
    void detach(const std::shared_ptr<Layer>& layer);

    Rect m_bounds;
    Point m_position;
    Point m_anchorPoint { 0.5, 0.5 };
    double m_zPosition = 0;
    AffineTransform m_transform;
    std::shared_ptr<LayerLayoutManager> m_layoutManager;
    std::optional<Color> m_backgroundColor;
    std::optional<Color> m_borderColor = Color::blackColor();
    double m_borderWidth = 0;
    double m_cornerRadius = 0;
    unsigned m_maskedCorners = allCorners;
    bool m_masksToBounds = false;
    bool m_drawsAsynchronously = false;
    float m_opacity = 1;
    bool m_hidden = false;
    bool m_allowsEdgeAntialiasing = false;
    bool m_geometryFlipped = false;
    std::string m_name;
    LayerContents m_contents;
    ContentsGravity m_contentsGravity = ContentsGravity::resize;
    double m_contentsScale = 1;
    Color m_shadowColor = Color::blackColor();
    float m_shadowOpacity = 0;
    double m_shadowRadius = 3;
    Size m_shadowOffset { 0, -3 };
    std::vector<std::shared_ptr<Layer>> m_sublayers;
    std::weak_ptr<Layer> m_superlayer;
    std::weak_ptr<LayerDelegate> m_delegate;
    std::vector<RunningAnimation> m_animations;
    bool m_needsDisplay = false;
    bool m_presented = false;
};

// Places a layer's sublayers when its bounds or sublayers change.
class LayerLayoutManager {
public:
    virtual ~LayerLayoutManager() = default;
    virtual void layoutSublayers(Layer& layer) = 0;
};

// Keeps every sublayer filling its superlayer's bounds (the constraint form the controls use).
class FillLayoutManager final : public LayerLayoutManager {
public:
    void layoutSublayers(Layer& layer) override;
};

} // namespace platform
