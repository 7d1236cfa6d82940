/*
 * Implements the layer tree: where a layer sits (bounds, position, anchor point, transform), the
 * sublayer hierarchy, property setters, implicit animations looked up by key, hit testing and
 * placing contents by gravity. A setter runs willChangeValueForKey or changing before it stores
 * the new value, so layerWillChange records the area the layer covered before the change, and then
 * the one process-wide tree-change handler runs. When a presented layer changes an animatable key,
 * actionForKey supplies an animation. addAnimation clones it, fills in its start value from what
 * is on screen now, and registers the layer with AnimationEngine. presentationValueForKey then
 * mixes the running BasicAnimations over the model values that valueForKey reads.
 */
#include "Platform/Graphics/Layer.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/LayerDamage.hpp"
#include "Platform/Graphics/LayerRenderer.hpp"

#include <algorithm>
#include <array>
#include <set>

namespace platform {

namespace {

    // A function-local static, so every layer shares one handler and it is built on first use. It
    // stays empty until setTreeChangeHandler stores one.
    std::function<void()>& treeChangeHandler()
    {
        static std::function<void()> handler;
        return handler;
    }

    // A layer about to change where it shows: the windows' damage first, then the redraw.
    void changing(Layer* layer)
    {
        // Every caller runs this before storing the new value, so the damage recorded here still
        // describes where the layer showed before.
        layerWillChange(layer);
        if (auto& handler = treeChangeHandler())
            handler();
    }

    struct GravityName {
        ContentsGravity gravity;
        const char* name;
    };

    // One table serves both lookups, from gravity to name and from name to gravity; its entry
    // count must stay equal to the array size.
    constexpr std::array<GravityName, 12> gravityNames { {
        { ContentsGravity::center, "center" },
        { ContentsGravity::top, "top" },
        { ContentsGravity::bottom, "bottom" },
        { ContentsGravity::left, "left" },
        { ContentsGravity::right, "right" },
        { ContentsGravity::topLeft, "topLeft" },
        { ContentsGravity::topRight, "topRight" },
        { ContentsGravity::bottomLeft, "bottomLeft" },
        { ContentsGravity::bottomRight, "bottomRight" },
        { ContentsGravity::resize, "resize" },
        { ContentsGravity::resizeAspect, "resizeAspect" },
        { ContentsGravity::resizeAspectFill, "resizeAspectFill" },
    } };

    // The part of a value that a dotted key path names ("size.width" of a rectangle, "x" of a point).
    AnimatableValue subValue(const AnimatableValue& value, const std::string& path)
    {
        // Works recursively on the first path segment. Example: Rect {10, 20, 30, 40} with
        // "size.width" first takes Size {30, 40}, then recurses with "width" to get 30. An unknown
        // segment leaves `part` unset, and that unset value is returned.
        const auto dot = path.find('.');
        const std::string head = path.substr(0, dot);
        AnimatableValue part;
        if (auto r = std::get_if<Rect>(&value)) {
            if (head == "origin")
                part = r->origin;
            else if (head == "size")
                part = r->size;
        } else if (auto p = std::get_if<Point>(&value)) {
            if (head == "x")
                part = p->x;
            else if (head == "y")
                part = p->y;
        } else if (auto s = std::get_if<Size>(&value)) {
            if (head == "width")
                part = s->width;
            else if (head == "height")
                part = s->height;
        }
        // Recursion stops at the last segment, or at an unset part so a path that does not fit is
        // never followed further.
        if (dot == std::string::npos || std::holds_alternative<std::monostate>(part))
            return part;
        return subValue(part, path.substr(dot + 1));
    }

    // `value` with the part at `path` replaced; unchanged when the path or the part's kind does not fit.
    AnimatableValue withSubValue(AnimatableValue value, const std::string& path, const AnimatableValue& part)
    {
        const auto dot = path.find('.');
        const std::string head = path.substr(0, dot);
        // On the last segment the new part is used as it is; otherwise the same path walk is
        // repeated one level further in.
        auto inner = [&](const AnimatableValue& current) {
            return dot == std::string::npos ? part : withSubValue(current, path.substr(dot + 1), part);
        };
        // A Rect field is replaced only when the inner result has the field's kind. Example:
        // "origin.x" with 5.0 becomes Point {5, y}, which is stored; a bare double given for
        // "origin" leaves the rect unchanged.
        if (auto r = std::get_if<Rect>(&value)) {
            if (head == "origin") {
                const AnimatableValue o = inner(r->origin);
                if (auto origin = std::get_if<Point>(&o))
                    r->origin = *origin;
            } else if (head == "size") {
                const AnimatableValue s = inner(r->size);
                if (auto size = std::get_if<Size>(&s))
                    r->size = *size;
            }
        } else if (auto p = std::get_if<Point>(&value)) {
            // For a Point or Size only a double on the final segment is taken; deeper paths leave
            // the value as it was.
            if (auto d = std::get_if<double>(&part); d && dot == std::string::npos)
                (head == "x" ? p->x : p->y) = *d;
        } else if (auto s = std::get_if<Size>(&value)) {
            if (auto d = std::get_if<double>(&part); d && dot == std::string::npos)
                (head == "width" ? s->width : s->height) = *d;
        }
        return value;
    }

    bool isUnset(const AnimatableValue& v)
    {
        return std::holds_alternative<std::monostate>(v);
    }

} // namespace

// A gravity missing from the table is reported as "resize".
const char* contentsGravityName(ContentsGravity gravity)
{
    for (const auto& entry : gravityNames)
        if (entry.gravity == gravity)
            return entry.name;
    return "resize";
}

// Compares the exact, case-sensitive text; an unknown name gives nothing instead of a default.
std::optional<ContentsGravity> contentsGravityFromName(const std::string& name)
{
    for (const auto& entry : gravityNames)
        if (name == entry.name)
            return entry.gravity;
    return std::nullopt;
}

// Standardized bounds have non-negative sizes. Empty content fills the whole bounds. Example:
// bounds 200×100 with content 50×50 gives sx 4 and sy 2. resizeAspect uses 2, giving 100×100 at x
// 50; resizeAspectFill uses 4, giving 200×200 centred at y −50, so the content spills past the
// bounds.
Rect rectForContentsGravity(ContentsGravity gravity, Size content, const Rect& bounds, bool yUp)
{
    const Rect b = bounds.standardized();
    if (content.width <= 0 || content.height <= 0)
        return b;
    switch (gravity) {
    case ContentsGravity::resize:
        return b;
    case ContentsGravity::resizeAspect:
    case ContentsGravity::resizeAspectFill: {
        const double sx = b.width() / content.width;
        const double sy = b.height() / content.height;
        const double s = gravity == ContentsGravity::resizeAspect ? std::min(sx, sy) : std::max(sx, sy);
        const Size fitted { content.width * s, content.height * s };
        return { b.midX() - fitted.width / 2, b.midY() - fitted.height / 2, fitted.width, fitted.height };
    }
    default:
        break;
    }
    // Gravities that do not resize keep the content's own size and start centred; the two switches
    // below then pin one axis each. With yUp the visual top is the high-y edge. Example: bounds
    // (0, 0, 100, 100) with content 20×10 and top gravity gives y 90 when yUp is set and y 0 when
    // it is not.
    double x = b.midX() - content.width / 2;
    double y = b.midY() - content.height / 2;
    const double visualTop = yUp ? b.maxY() - content.height : b.minY();
    const double visualBottom = yUp ? b.minY() : b.maxY() - content.height;
    switch (gravity) {
    case ContentsGravity::top:
    case ContentsGravity::topLeft:
    case ContentsGravity::topRight:
        y = visualTop;
        break;
    case ContentsGravity::bottom:
    case ContentsGravity::bottomLeft:
    case ContentsGravity::bottomRight:
        y = visualBottom;
        break;
    default:
        break;
    }
    switch (gravity) {
    case ContentsGravity::left:
    case ContentsGravity::topLeft:
    case ContentsGravity::bottomLeft:
        x = b.minX();
        break;
    case ContentsGravity::right:
    case ContentsGravity::topRight:
    case ContentsGravity::bottomRight:
        x = b.maxX() - content.width;
        break;
    default:
        break;
    }
    return { x, y, content.width, content.height };
}

// Copies only the listed appearance and geometry members. The sublayer list, superlayer link,
// delegate, layout manager, running animations and presented flag start fresh. The
// enable_shared_from_this base is default-constructed, so the copy does not share the original's
// owner.
Layer::Layer(const Layer& other)
    : std::enable_shared_from_this<Layer>()
    , m_bounds(other.m_bounds)
    , m_position(other.m_position)
    , m_anchorPoint(other.m_anchorPoint)
    , m_zPosition(other.m_zPosition)
    , m_transform(other.m_transform)
    , m_backgroundColor(other.m_backgroundColor)
    , m_borderColor(other.m_borderColor)
    , m_borderWidth(other.m_borderWidth)
    , m_cornerRadius(other.m_cornerRadius)
    , m_maskedCorners(other.m_maskedCorners)
    , m_masksToBounds(other.m_masksToBounds)
    , m_opacity(other.m_opacity)
    , m_hidden(other.m_hidden)
    , m_allowsEdgeAntialiasing(other.m_allowsEdgeAntialiasing)
    , m_geometryFlipped(other.m_geometryFlipped)
    , m_name(other.m_name)
    , m_contents(other.m_contents)
    , m_contentsGravity(other.m_contentsGravity)
    , m_contentsScale(other.m_contentsScale)
    , m_shadowColor(other.m_shadowColor)
    , m_shadowOpacity(other.m_shadowOpacity)
    , m_shadowRadius(other.m_shadowRadius)
    , m_shadowOffset(other.m_shadowOffset)
{
}

Layer::~Layer()
{
    // Undoes the registration that setShadowOpacity made when the opacity went above zero.
    if (m_shadowOpacity > 0)
        layerShadowChanged(*this, false);
    layerGone(*this);
    // Sublayers that outlive this layer are left with an empty superlayer link.
    for (const auto& layer : m_sublayers)
        layer->m_superlayer.reset();
}

// The equality check means that setting the same bounds again neither animates nor lays out.
void Layer::setBounds(const Rect& bounds)
{
    if (bounds == m_bounds)
        return;
    // Runs before the store, so the animation's start value is the bounds shown now. The relayout
    // runs after it, so the layout manager sees the new bounds.
    willChangeValueForKey("bounds");
    m_bounds = bounds;
    layoutSublayers();
}

void Layer::setTransform(const AffineTransform& transform)
{
    if (transform == m_transform)
        return;
    // The transform is not in the animatable key set, so a change only reports damage and never
    // animates.
    m_transform = transform;
    changing(this);
}

AffineTransform Layer::transformToSuperlayer() const
{
    // The anchor point, given as a fraction of the bounds, in bounds coordinates. Example with an
    // identity transform: bounds (0, 0, 100, 50), anchor (0.5, 0.5) and position (200, 100) map
    // the bounds origin to (150, 75).
    const Point anchor { m_bounds.origin.x + m_anchorPoint.x * m_bounds.size.width,
        m_bounds.origin.y + m_anchorPoint.y * m_bounds.size.height };
    return AffineTransform::translation(-anchor.x, -anchor.y)
        .concatenating(m_transform)
        .concatenating(AffineTransform::translation(m_position.x, m_position.y));
}

void Layer::setLayoutManager(std::shared_ptr<LayerLayoutManager> manager)
{
    // Lays out at once. A null manager leaves sublayers where they are, because layoutSublayers
    // then does nothing.
    m_layoutManager = std::move(manager);
    layoutSublayers();
}

void Layer::layoutSublayers()
{
    if (m_layoutManager)
        m_layoutManager->layoutSublayers(*this);
}

bool Layer::containsPoint(Point point) const
{
    // The point is in this layer's bounds coordinates. Standardizing makes a negative width or
    // height still cover an area.
    return m_bounds.standardized().contains(point);
}

// The point is in superlayer coordinates. A hidden or fully transparent layer hides its whole
// subtree from hits.
std::shared_ptr<Layer> Layer::hitTest(Point point)
{
    if (m_hidden || m_opacity <= 0)
        return nullptr;
    const auto inverse = transformToSuperlayer().inverted();
    // A transform that squashes the layer flat leaves nothing to hit.
    if (!inverse)
        return nullptr;
    Point local = inverse->apply(point);
    // Only a masking layer clips its sublayers' hits; without a mask, a sublayer outside the
    // bounds can still be hit.
    if (m_masksToBounds && !containsPoint(local))
        return nullptr;
    Point inSublayers = local;
    // Mirrors y inside the bounds. Example: bounds y 0...100 turns local y 10 into 90.
    if (m_geometryFlipped)
        inSublayers.y = m_bounds.minY() + m_bounds.maxY() - local.y;
    // The loop walks a copy, last sublayer first, so the frontmost layer wins and changes to the
    // list during the calls do not disturb it.
    const auto sublayers = m_sublayers;
    for (auto it = sublayers.rbegin(); it != sublayers.rend(); ++it)
        if (auto hit = (*it)->hitTest(inSublayers))
            return hit;
    return containsPoint(local) ? shared_from_this() : nullptr;
}

void FillLayoutManager::layoutSublayers(Layer& layer)
{
    // A sublayer's frame is in its superlayer's bounds space, so each sublayer exactly covers this
    // layer's bounds.
    for (const auto& sub : layer.sublayers())
        sub->setFrame(layer.bounds());
}

// Position changes animate but do not cause a relayout; sublayers live in bounds coordinates, so
// they are unaffected.
void Layer::setPosition(const Point& position)
{
    if (position == m_position)
        return;
    willChangeValueForKey("position");
    m_position = position;
}

void Layer::setAnchorPoint(const Point& anchorPoint)
{
    if (anchorPoint == m_anchorPoint)
        return;
    willChangeValueForKey("anchorPoint");
    m_anchorPoint = anchorPoint;
}

Rect Layer::frame() const
{
    // With a non-identity transform the frame is the bounds mapped through transformToSuperlayer.
    // Otherwise it is worked out directly. Example: size 100×50, anchor (0.5, 0.5) and position
    // (200, 100) give (150, 75, 100, 50).
    if (!m_transform.isIdentity())
        return transformToSuperlayer().applyToRect(m_bounds);
    return { m_position.x - m_anchorPoint.x * m_bounds.size.width,
        m_position.y - m_anchorPoint.y * m_bounds.size.height, m_bounds.size.width, m_bounds.size.height };
}

// Keeps the bounds origin and takes only the size, then picks the position that puts the frame
// origin where asked for the current anchor. Bounds are set first, so relayout uses the new size.
void Layer::setFrame(const Rect& frame)
{
    const Rect f = frame.standardized();
    setBounds({ m_bounds.origin, f.size });
    setPosition({ f.origin.x + m_anchorPoint.x * f.size.width, f.origin.y + m_anchorPoint.y * f.size.height });
}

// An empty colour means none; valueForKey reports it as clear.
void Layer::setBackgroundColor(std::optional<Color> color)
{
    if (color == m_backgroundColor)
        return;
    willChangeValueForKey("backgroundColor");
    m_backgroundColor = color;
}

void Layer::setBorderColor(std::optional<Color> color)
{
    if (color == m_borderColor)
        return;
    willChangeValueForKey("borderColor");
    m_borderColor = color;
}

void Layer::setBorderWidth(double width)
{
    if (width == m_borderWidth)
        return;
    willChangeValueForKey("borderWidth");
    m_borderWidth = width;
}

void Layer::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius)
        return;
    willChangeValueForKey("cornerRadius");
    m_cornerRadius = radius;
}

void Layer::setMaskedCorners(unsigned corners)
{
    // Bits outside allCorners are dropped before the comparison, so extra bits that leave the
    // stored mask the same do nothing.
    if (m_maskedCorners == (corners & allCorners))
        return;
    // Corner masking, bounds masking, visibility, flipping, gravity and contents scale only report
    // damage; their changes never animate.
    changing(this);
    m_maskedCorners = corners & allCorners;
}
void Layer::setMasksToBounds(bool on)
{
    if (m_masksToBounds == on)
        return;
    changing(this);
    m_masksToBounds = on;
}

void Layer::setOpacity(float opacity)
{
    if (opacity == m_opacity)
        return;
    willChangeValueForKey("opacity");
    m_opacity = opacity;
}

void Layer::setHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    changing(this);
    m_hidden = hidden;
}
void Layer::setGeometryFlipped(bool flipped)
{
    if (m_geometryFlipped == flipped)
        return;
    changing(this);
    m_geometryFlipped = flipped;
}

void Layer::setTreeChangeHandler(std::function<void()> handler)
{
    // Replaces the single shared handler; an empty function turns the callbacks off.
    treeChangeHandler() = std::move(handler);
}

void Layer::treeDidChange()
{
    // Reports damage with no particular layer, then runs the handler just as a single layer's
    // change would.
    layerWillChange(nullptr);
    if (auto& handler = treeChangeHandler())
        handler();
}

// There is no equality check, so every call reports a change and may start a contents animation.
void Layer::setContents(LayerContents contents)
{
    willChangeValueForKey("contents");
    m_contents = std::move(contents);
}

void Layer::setContentsGravity(ContentsGravity gravity)
{
    if (m_contentsGravity == gravity)
        return;
    changing(this);
    m_contentsGravity = gravity;
}

void Layer::setContentsScale(double scale)
{
    // The negated comparison also rejects NaN, along with zero and negative scales.
    if (!(scale > 0) || scale == m_contentsScale)
        return;
    changing(this);
    m_contentsScale = scale;
}

void Layer::setShadowColor(Color color)
{
    if (color == m_shadowColor)
        return;
    willChangeValueForKey("shadowColor");
    m_shadowColor = color;
}

void Layer::setShadowOpacity(float opacity)
{
    if (opacity == m_shadowOpacity)
        return;
    willChangeValueForKey("shadowOpacity");
    m_shadowOpacity = opacity;
    // Runs on every change, including one from one positive opacity to another. The destructor
    // sends the matching false when the shadow is still on.
    layerShadowChanged(*this, opacity > 0);
}

void Layer::setShadowRadius(double radius)
{
    if (radius == m_shadowRadius)
        return;
    willChangeValueForKey("shadowRadius");
    m_shadowRadius = radius;
}

void Layer::setShadowOffset(Size offset)
{
    if (offset == m_shadowOffset)
        return;
    willChangeValueForKey("shadowOffset");
    m_shadowOffset = offset;
}

// Unlinks through the child's own superlayer, which need not be this layer, and removes every
// entry equal to it. It reports no damage itself; the callers do that.
void Layer::detach(const std::shared_ptr<Layer>& layer)
{
    if (auto parent = layer->superlayer())
        std::erase(parent->m_sublayers, layer);
    layer->m_superlayer.reset();
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer)
{
    // Appending makes the new layer the frontmost, because hitTest walks sublayers from the end.
    insertSublayer(layer, m_sublayers.size());
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index)
{
    // Rejects null, self, and any ancestor of this layer, since adding one would make a cycle.
    if (!layer || layer.get() == this)
        return;
    // A layer cannot hold one of its own ancestors.
    for (auto ancestor = superlayer(); ancestor; ancestor = ancestor->superlayer())
        if (ancestor == layer)
            return;
    // Where the layer showed before and where it shows now.
    if (layer->superlayer())
        layerWillChange(layer.get());
    // A layer already in this list is taken out first, so the clamped index counts positions after
    // its removal. Example: with [A, B, C], inserting A at 2 gives [B, C, A].
    detach(layer);
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->m_superlayer = weak_from_this();
    // Sublayers added while the layer was being made (in its constructor) could not link back to
    // it then; without the link their changes could not be placed in a window.
    for (const auto& sub : layer->m_sublayers)
        if (sub->m_superlayer.expired())
            sub->m_superlayer = layer;
    // Runs after the link is made, so the damage covers the layer's new place in the tree.
    changing(layer.get());
    layoutSublayers();
}

void Layer::insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling)
{
    // If the sibling is not found, the layer goes to index 0, the backmost place.
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](auto& l) { return l.get() == sibling; });
    insertSublayer(layer, it == m_sublayers.end() ? 0 : static_cast<std::size_t>(it - m_sublayers.begin()));
}

void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling)
{
    // If the sibling is not found, the layer is appended and becomes frontmost.
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](auto& l) { return l.get() == sibling; });
    insertSublayer(
        layer, it == m_sublayers.end() ? m_sublayers.size() : static_cast<std::size_t>(it - m_sublayers.begin()) + 1);
}

void Layer::replaceSublayer(const Layer* old, const std::shared_ptr<Layer>& replacement)
{
    // When `old` is not a sublayer, nothing changes. A null replacement is rejected by
    // insertSublayer, so `old` is simply removed.
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](auto& l) { return l.get() == old; });
    if (it == m_sublayers.end())
        return;
    const auto index = static_cast<std::size_t>(it - m_sublayers.begin());
    // Holds the old layer alive while it detaches itself, since this list may hold its last
    // reference.
    auto removed = *it;
    removed->removeFromSuperlayer();
    insertSublayer(replacement, index);
}

void Layer::setSublayers(std::vector<std::shared_ptr<Layer>> layers)
{
    // Detached here rather than each by itself: a sublayer added while this layer was being made
    // has no link back to it.
    if (!m_sublayers.empty())
        changing(this);
    for (const auto& old : m_sublayers)
        old->m_superlayer.reset();
    m_sublayers.clear();
    // Each layer is appended in turn and moved here from wherever it was. A layer listed twice
    // ends up once, in its later place.
    for (const auto& layer : layers)
        addSublayer(layer);
}

void Layer::removeFromSuperlayer()
{
    if (auto parent = superlayer()) {
        // Damage is reported before unlinking, while the layer's old place can still be worked
        // out.
        changing(this);
        // Keeps this layer alive during detach, because the parent's list may hold the only strong
        // reference.
        auto self = shared_from_this();
        parent->detach(self);
    }
}

std::shared_ptr<Animation> Layer::actionForKey(const std::string& key)
{
    // Any answer from the delegate is final, even an empty animation, and means no action. Only
    // when the delegate gives no answer is the default used.
    if (auto delegate = m_delegate.lock()) {
        if (auto answer = delegate->actionForLayer(*this, key))
            return *answer;
    }
    return defaultActionForKey(key);
}

std::shared_ptr<Animation> Layer::defaultActionForKey(const std::string& key)
{
    static const std::set<std::string> animatable { "anchorPoint", "backgroundColor", "borderColor", "borderWidth",
        "bounds", "colors", "contents", "cornerRadius", "endPoint", "fillColor", "fontSize", "foregroundColor",
        "lineWidth", "locations", "opacity", "path", "position", "shadowColor", "shadowOffset", "shadowOpacity",
        "shadowRadius", "startPoint", "strokeColor", "strokeEnd", "strokeStart", "zPosition" };
    // A key outside this set gets no implicit animation. Keys that this file's setters never use
    // are still answered here.
    if (!animatable.contains(key))
        return nullptr;
    auto animation = BasicAnimation::make(key);
    animation->duration = Transaction::animationDuration();
    animation->timingFunction = TimingFunction::default_;
    return animation;
}

void Layer::willChangeValueForKey(const std::string& key)
{
    // Damage is always reported, even when no animation follows.
    changing(this);
    // A layer never shown has nothing to animate from; its changes apply at once.
    if (!m_presented || Transaction::disableActions())
        return;
    auto action = actionForKey(key);
    if (!action)
        return;
    // The clone keeps the shared or delegate-supplied animation unchanged.
    auto copy = action->clone();
    if (auto basic = std::dynamic_pointer_cast<BasicAnimation>(copy)) {
        if (basic->keyPath.empty())
            basic->keyPath = key;
        if (isUnset(basic->fromValue))
            basic->fromValue = presentationValueForKey(basic->keyPath);
    }
    addAnimation(copy, key);
}

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key)
{
    if (!animation)
        return;
    // Works on a clone, so the caller's animation is never changed and animationForKey returns the
    // clone, not the object passed in.
    auto copy = animation->clone();
    const double now = AnimationClock::shared()->now();
    if (auto basic = std::dynamic_pointer_cast<BasicAnimation>(copy)) {
        if (basic->keyPath.empty())
            basic->keyPath = key;
        // The start value is read before the old animation under this key is removed, so a
        // replacement begins from the value the old one was showing.
        if (isUnset(basic->fromValue))
            basic->fromValue = presentationValueForKey(basic->keyPath);
    }
    removeAnimationForKey(key);
    // A positive beginTime is used as the absolute start; any other value starts the animation
    // now.
    m_animations.push_back({ key, copy, copy->beginTime > 0 ? copy->beginTime : now });
    // The engine tracks the layer only when it is owned by a shared_ptr.
    if (auto self = weak_from_this().lock())
        AnimationEngine::shared().track(self);
}

std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const
{
    for (const auto& running : m_animations)
        if (running.key == key)
            return running.animation;
    return nullptr;
}

void Layer::removeAnimationForKey(const std::string& key)
{
    auto it = std::find_if(m_animations.begin(), m_animations.end(), [&](auto& r) { return r.key == key; });
    if (it == m_animations.end())
        return;
    // The completion runs after the entry is erased, so it sees the animation gone and may safely
    // add another under the same key.
    auto animation = it->animation;
    m_animations.erase(it);
    if (animation->completion)
        animation->completion(false);
}

void Layer::removeAllAnimations()
{
    // The list is taken out and emptied before any completion runs, so callbacks that touch this
    // layer's animations find an empty list.
    auto animations = std::move(m_animations);
    m_animations.clear();
    for (const auto& running : animations)
        if (running.animation->completion)
            running.animation->completion(false);
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (const auto& running : m_animations)
        keys.push_back(running.key);
    return keys;
}

void Layer::removeFinishedAnimations(double now)
{
    std::vector<std::shared_ptr<Animation>> finishedAnimations;
    // Finished animations that are not marked removedOnCompletion stay in the list.
    std::erase_if(m_animations, [&](const RunningAnimation& running) {
        bool finished = false;
        animationProgress(*running.animation, running.begin, now, &finished);
        if (finished && running.animation->removedOnCompletion) {
            finishedAnimations.push_back(running.animation);
            return true;
        }
        return false;
    });
    // Completions run only after erase_if is done, so they can change m_animations without
    // disturbing the erase.
    for (const auto& animation : finishedAnimations)
        if (animation->completion)
            animation->completion(true);
}

AnimatableValue Layer::valueForKey(const std::string& key) const
{
    // Splits at the first dot and reads the sub-value from the whole property. Example:
    // "bounds.size.width" reads the bounds rect, then its width. Float members are widened to
    // double, and an unknown key gives an unset value.
    if (const auto dot = key.find('.'); dot != std::string::npos)
        return subValue(valueForKey(key.substr(0, dot)), key.substr(dot + 1));
    if (key == "opacity")
        return double(m_opacity);
    if (key == "position")
        return m_position;
    if (key == "bounds")
        return m_bounds;
    if (key == "anchorPoint")
        return m_anchorPoint;
    if (key == "cornerRadius")
        return m_cornerRadius;
    if (key == "borderWidth")
        return m_borderWidth;
    if (key == "backgroundColor")
        return m_backgroundColor.value_or(Color::clearColor());
    if (key == "borderColor")
        return m_borderColor.value_or(Color::clearColor());
    if (key == "shadowColor")
        return m_shadowColor;
    if (key == "shadowOpacity")
        return double(m_shadowOpacity);
    if (key == "shadowRadius")
        return m_shadowRadius;
    if (key == "shadowOffset")
        return m_shadowOffset;
    if (key == "zPosition")
        return m_zPosition;
    if (key == "hidden")
        return m_hidden;
    return {};
}

bool Layer::setValueForKey(const std::string& key, const AnimatableValue& value)
{
    // Reads the whole property, replaces the part, and writes the whole back through its setter,
    // so damage reporting and animation apply to the whole key. If withSubValue leaves the value
    // unchanged, the setter sees an equal value and does nothing, yet true is still returned.
    if (const auto dot = key.find('.'); dot != std::string::npos) {
        const std::string head = key.substr(0, dot);
        const AnimatableValue current = valueForKey(head);
        if (isUnset(current))
            return false;
        return setValueForKey(head, withSubValue(current, key.substr(dot + 1), value));
    }
    // Each branch needs both a known key and the matching value kind; any other pair returns false
    // and changes nothing.
    if (auto d = std::get_if<double>(&value)) {
        if (key == "opacity")
            setOpacity(static_cast<float>(*d));
        else if (key == "cornerRadius")
            setCornerRadius(*d);
        else if (key == "borderWidth")
            setBorderWidth(*d);
        else if (key == "shadowOpacity")
            setShadowOpacity(static_cast<float>(*d));
        else if (key == "shadowRadius")
            setShadowRadius(*d);
        else if (key == "zPosition")
            setZPosition(*d);
        else
            return false;
        return true;
    }
    if (auto p = std::get_if<Point>(&value)) {
        if (key == "position")
            setPosition(*p);
        else if (key == "anchorPoint")
            setAnchorPoint(*p);
        else
            return false;
        return true;
    }
    if (auto r = std::get_if<Rect>(&value); r && key == "bounds") {
        setBounds(*r);
        return true;
    }
    if (auto s = std::get_if<Size>(&value); s && key == "shadowOffset") {
        setShadowOffset(*s);
        return true;
    }
    if (auto c = std::get_if<Color>(&value)) {
        // The Color is wrapped in an optional for these setters, so a non-empty colour is always
        // set.
        if (key == "backgroundColor")
            setBackgroundColor(*c);
        else if (key == "borderColor")
            setBorderColor(*c);
        else if (key == "shadowColor")
            setShadowColor(*c);
        else
            return false;
        return true;
    }
    if (auto b = std::get_if<bool>(&value); b && key == "hidden") {
        setHidden(*b);
        return true;
    }
    return false;
}

// Starts from the model value and overlays every BasicAnimation whose keyPath is the key itself or
// a dotted child of it. For one part, a later animation in the list replaces the result of an
// earlier one.
AnimatableValue Layer::presentationValueForKey(const std::string& key) const
{
    AnimatableValue value = valueForKey(key);
    if (m_animations.empty())
        return value;
    const double now = AnimationClock::shared()->now();
    for (const auto& running : m_animations) {
        const auto* basic = dynamic_cast<const BasicAnimation*>(running.animation.get());
        if (!basic)
            continue;
        const std::string& path = basic->keyPath;
        const bool whole = path == key;
        // Requires a '.' right after the key, so an animation on "boundsX" is not taken as part of
        // "bounds".
        const bool part
            = !whole && path.size() > key.size() && path.compare(0, key.size(), key) == 0 && path[key.size()] == '.';
        if (!whole && !part)
            continue;
        const auto progress = animationProgress(*basic, running.begin, now, nullptr);
        // Animations that give no progress at this time are skipped, and the model value stands.
        if (!progress)
            continue;
        // An unset end value falls back to the model value at that path.
        const AnimatableValue to = isUnset(basic->toValue) ? valueForKey(path) : basic->toValue;
        const AnimatableValue from = isUnset(basic->fromValue) ? valueForKey(path) : basic->fromValue;
        const AnimatableValue shown = interpolate(from, to, *progress);
        // An animation on a sub-path replaces only that part. For example, one on
        // "bounds.size.width" changes only the width of the shown rect.
        value = whole ? shown : withSubValue(value, path.substr(key.size() + 1), shown);
    }
    return value;
}

void Layer::drawInContext(GraphicsContext& context)
{
    // Only a delegate draws; without one nothing is drawn.
    if (auto delegate = m_delegate.lock())
        delegate->drawLayer(*this, context);
}

void Layer::renderInContext(GraphicsContext& context)
{
    LayerRenderer::renderInContext(*this, context);
}

Point Layer::convertPointToSuperlayer(Point p) const
{
    // With a non-identity transform, the full transform maps the point. Otherwise only the offset
    // between the bounds origin and the frame origin applies. Example: bounds origin (10, 10) and
    // frame origin (150, 75) map (10, 10) to (150, 75).
    if (!m_transform.isIdentity())
        return transformToSuperlayer().apply(p);
    const Rect f = frame();
    return { p.x - m_bounds.origin.x + f.origin.x, p.y - m_bounds.origin.y + f.origin.y };
}

Point Layer::convertPointFromSuperlayer(Point p) const
{
    // If the transform cannot be inverted, the offset formula below is used instead.
    if (!m_transform.isIdentity())
        if (auto inverse = transformToSuperlayer().inverted())
            return inverse->apply(p);
    const Rect f = frame();
    return { p.x - f.origin.x + m_bounds.origin.x, p.y - f.origin.y + m_bounds.origin.y };
}

} // namespace platform
