/*
 * Runs a tree of views, each backed by a layer that mirrors its frame, bounds, flipping,
 * visibility and opacity. Adding and removing subviews sends will/did hooks in a fixed order,
 * moves layers and responder links, and passes the window pointer down the subtree, with
 * window-move notifications only when the window really changes. Geometry changes go to the window
 * and the superview, while drawing and layout are only flagged here and carried out when the
 * window displays and lays out. Point conversion climbs the superview chain to the outermost space
 * and comes back down. Drawing reaches `draw` through the layer delegate, which corrects flipping.
 */
#include "Platform/AppKit/View.hpp"

#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Graphics/LayerDamage.hpp"
#include "Platform/Graphics/LayerRenderer.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

    // Points a view's drawing may stray past its bounds (a focus ring).
    constexpr double focusRingMargin = 4;

    // The backing layer's delegate: lives exactly as long as its view, so the back pointer is safe.
    class ViewLayerDelegate final : public LayerDelegate {
    public:
        explicit ViewLayerDelegate(View& view)
            : m_view(view)
        {
        }

        // A view's own layer changes at once; explicit animations still run.
        std::optional<std::shared_ptr<Animation>> actionForLayer(const Layer&, const std::string&) override
        {
            // Returns an engaged optional holding a null animation, not an empty optional.
            return std::shared_ptr<Animation>();
        }

        // The view decides here whether it draws at all or leaves its layer to `updateLayer`.
        void drawLayer(Layer&, GraphicsContext& context) override { m_view.drawLayerContents(context); }

    private:
        View& m_view;
    };

    // Frame length over bounds length, for example 200 over 100 gives 2. A zero-length bounds
    // counts as scale 1, so the division never runs with a zero divisor.
    double scaleOf(double frameLength, double boundsLength)
    {
        return boundsLength != 0 ? frameLength / boundsLength : 1;
    }

} // namespace

View::View()
{
    commonInit({});
}

View::View(const Rect& frame)
{
    commonInit(frame);
}

// Clears each subview's back pointer, so a subview that outlives this view reports no superview.
View::~View()
{
    for (auto& subview : m_subviews)
        subview->m_superview.reset();
}

// Bounds start at the origin with the frame's size, giving scale 1. The delegate must exist before
// `setLayer`, which installs it on the layer.
void View::commonInit(const Rect& frame)
{
    m_frame = frame;
    m_bounds = { { 0, 0 }, frame.size };
    // The delegate holds a reference back to this view.
    m_layerDelegate = std::make_shared<ViewLayerDelegate>(*this);
    setLayer(Layer::make());
}

// MARK: Geometry

void View::setFrame(const Rect& frame)
{
    // Origin first, then size. Each posts its own frame-change notification when it changes, so
    // changing both posts twice.
    setFrameOrigin(frame.origin);
    setFrameSize(frame.size);
}

// A pure move changes only the layer's position, so nothing is redisplayed or laid out again.
void View::setFrameOrigin(const Point& origin)
{
    if (m_frame.origin == origin)
        return;
    m_frame.origin = origin;
    updateLayerGeometry();
    geometryChanged();
    postFrameDidChange();
}

void View::postFrameDidChange()
{
    // A view still under construction has no owner yet, and nobody can observe it.
    if (m_postsFrameChangedNotifications)
        if (auto self = weak_from_this().lock())
            NotificationCenter::defaultCenter()->post(frameDidChangeNotification, std::static_pointer_cast<View>(self));
}

// Keeps the frame-to-bounds scale. For example, a frame 200 wide over bounds 100 wide has scale 2,
// and a new frame width of 300 gives bounds 150. Subviews are autoresized against the old size
// before layout and display are flagged.
void View::setFrameSize(const Size& size)
{
    auto oldSize = m_frame.size;
    if (oldSize == size)
        return;
    // The scales come from the old sizes and must be taken before `m_frame.size` is overwritten.
    double scaleX = scaleOf(m_frame.size.width, m_bounds.size.width);
    double scaleY = scaleOf(m_frame.size.height, m_bounds.size.height);
    m_frame.size = size;
    // A scale of 0 (zero frame length over nonzero bounds) cannot be divided by, so the bounds
    // then take the new size directly.
    m_bounds.size
        = { scaleX != 0 ? size.width / scaleX : size.width, scaleY != 0 ? size.height / scaleY : size.height };
    updateLayerGeometry();
    if (m_autoresizesSubviews)
        resizeSubviewsWithOldSize(oldSize);
    setNeedsLayout(true);
    setNeedsDisplay(true);
    geometryChanged();
    postFrameDidChange();
}

// Moves or rescales the content inside an unchanged frame, so no subviews are autoresized and no
// frame notification is posted.
void View::setBounds(const Rect& bounds)
{
    if (m_bounds == bounds)
        return;
    m_bounds = bounds;
    updateLayerGeometry();
    setNeedsDisplay(true);
    geometryChanged();
}

void View::setBoundsOrigin(const Point& origin)
{
    setBounds({ origin, m_bounds.size });
}

void View::setBoundsSize(const Size& size)
{
    setBounds({ m_bounds.origin, size });
}

// Starts from the bounds and cuts them down by each ancestor's bounds, taken into this view's
// coordinates. Once an intersection comes out empty, the result is an empty rectangle.
Rect View::visibleRect() const
{
    Rect visible = m_bounds;
    const View* child = this;
    for (auto ancestor = superview(); ancestor; ancestor = ancestor->superview()) {
        auto clip = convertRectFromView(ancestor->bounds(), ancestor.get());
        auto common = visible.intersection(clip);
        if (!common)
            return {};
        visible = *common;
        child = ancestor.get();
    }
    (void)child;
    return visible;
}

// Every frame, bounds and hidden change ends here, reaching both the window and the superview's
// hook.
void View::geometryChanged()
{
    if (auto w = window())
        w->viewGeometryDidChange(*this);
    if (auto parent = superview())
        parent->didChangeSubviewGeometry(*this);
}

void View::didChangeSubviewGeometry(View&) { }
void View::prepareContentInRect(const Rect&) { }

// MARK: Conversion

Point View::convertToSuperview(Point point) const
{
    // Scales are recomputed on each call from the current frame and bounds.
    double scaleX = scaleOf(m_frame.size.width, m_bounds.size.width);
    double scaleY = scaleOf(m_frame.size.height, m_bounds.size.height);
    auto parent = superview();
    bool parentFlipped = parent && parent->isFlipped();
    // Offset from the bounds origin, scaled, plus the frame origin. For example, frame x 10,
    // bounds x 5 and scale 2 map point x 7 to 10 + 2·2 = 14.
    double x = m_frame.origin.x + (point.x - m_bounds.origin.x) * scaleX;
    double localY = (point.y - m_bounds.origin.y) * scaleY;
    // With matching flipping y works like x. Otherwise it is measured back from the frame's far
    // edge, so frame y 20, height 100 and localY 30 give 90.
    double y
        = isFlipped() == parentFlipped ? m_frame.origin.y + localY : m_frame.origin.y + m_frame.size.height - localY;
    return { x, y };
}

Point View::convertFromSuperview(Point point) const
{
    double scaleX = scaleOf(m_frame.size.width, m_bounds.size.width);
    double scaleY = scaleOf(m_frame.size.height, m_bounds.size.height);
    auto parent = superview();
    bool parentFlipped = parent && parent->isFlipped();
    // The exact inverse of `convertToSuperview`: 14 goes back to (14 − 10) / 2 + 5 = 7.
    double x = (point.x - m_frame.origin.x) / scaleX + m_bounds.origin.x;
    double localY
        = isFlipped() == parentFlipped ? point.y - m_frame.origin.y : m_frame.origin.y + m_frame.size.height - point.y;
    return { x, localY / scaleY + m_bounds.origin.y };
}

// Climbs the chain applying each view's step up and stops early if `view` is an ancestor.
// Otherwise the point ends in the outermost space and is brought down into `view`. A null `view`
// means that outermost space itself.
Point View::convertPointToView(Point point, const View* view) const
{
    if (view == this)
        return point;
    for (const View* current = this; current; current = current->m_superview.lock().get()) {
        if (current == view)
            return point;
        point = current->convertToSuperview(point);
    }
    // `point` is now in the window's base coordinates (or the root's superview space).
    return view ? view->convertPointFromView(point, nullptr) : point;
}

// Lifts the point from `view` into the outermost space, then applies each step down from the root
// to this view. The chain is collected bottom-up and replayed in reverse.
Point View::convertPointFromView(Point point, const View* view) const
{
    if (view == this)
        return point;
    if (view)
        point = view->convertPointToView(point, nullptr);
    // Built from this view upward, so the root ends up last.
    std::vector<const View*> chain;
    for (auto current = this; current; current = current->m_superview.lock().get())
        chain.push_back(current);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->convertFromSuperview(point);
    return point;
}

// Converts two opposite corners and rebuilds the rectangle with min and absolute difference, so a
// flip that swaps top and bottom still gives a positive size.
Rect View::convertRectToView(const Rect& rect, const View* view) const
{
    auto a = convertPointToView({ rect.minX(), rect.minY() }, view);
    auto b = convertPointToView({ rect.maxX(), rect.maxY() }, view);
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const
{
    auto a = convertPointFromView({ rect.minX(), rect.minY() }, view);
    auto b = convertPointFromView({ rect.maxX(), rect.maxY() }, view);
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// Converts a rectangle at the origin; only its size is kept, always non-negative.
Size View::convertSizeToView(Size size, const View* view) const
{
    auto rect = convertRectToView(Rect({ 0, 0 }, size), view);
    return rect.size;
}

// MARK: Tree

void View::addSubview(const std::shared_ptr<View>& view)
{
    addSubview(view, WindowOrderingMode::above, nullptr);
}

// Null and self are ignored. Without `relativeTo`, `above` appends (frontmost) and `below` puts
// the view at index 0. With a sibling found, `above` goes just after it and `below` at its index:
// for [a, b, c] and b above, the index is 2. An unknown sibling appends.
void View::addSubview(const std::shared_ptr<View>& view, WindowOrderingMode place, const View* relativeTo)
{
    if (!view || view.get() == this)
        return;
    // Holds the view while it leaves its old superview, which may hold the only other strong
    // reference.
    auto keepAlive = view;
    if (view->superview())
        view->removeFromSuperview();
    // The index is taken after any removal, since the view may have been a sibling here already.
    std::size_t index = m_subviews.size();
    if (relativeTo) {
        auto found = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == relativeTo; });
        if (found != m_subviews.end())
            index = std::size_t(found - m_subviews.begin()) + (place == WindowOrderingMode::above ? 1 : 0);
    } else if (place == WindowOrderingMode::below) {
        index = 0;
    }
    insertSubview(view, index);
}

// Sends the will-hooks before anything changes, then moves layer and vector entry, rewires the
// responder chain and window, and sends the did-hooks last. Window-move notifications go out only
// when the window differs.
void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index)
{
    auto self = selfView();
    auto newWindow = window();
    // The view still has its old superview and window during these hooks.
    view->viewWillMoveToSuperview(self);
    if (view->window() != newWindow)
        view->notifyWindowWillMove(newWindow);

    // The layer goes above the previous sibling's layer, or below the next one's, so widgets' own
    // sublayers keep their places.
    if (index > 0 && index <= m_subviews.size())
        m_layer->insertSublayerAbove(view->m_layer, m_subviews[index - 1]->m_layer.get());
    else if (index < m_subviews.size())
        m_layer->insertSublayerBelow(view->m_layer, m_subviews[index]->m_layer.get());
    else
        m_layer->addSublayer(view->m_layer);
    m_subviews.insert(m_subviews.begin() + std::ptrdiff_t(index), view);
    view->m_superview = self;

    // A view controller stays between its view and the superview in the responder chain.
    auto next = view->nextResponder();
    if (next && !std::dynamic_pointer_cast<View>(next) && !std::dynamic_pointer_cast<Window>(next))
        next->setNextResponder(self);
    else
        view->setNextResponder(self);

    // Must be computed before `setWindowForTree`, after which the windows always match.
    bool windowChanged = view->window() != newWindow;
    view->setWindowForTree(newWindow);
    // Runs after the superview is set, because layer flipping depends on the new parent's
    // flipping.
    view->updateLayerGeometry();
    view->effectiveAppearanceMayHaveChanged();
    view->viewDidMoveToSuperview();
    if (windowChanged)
        view->notifyWindowDidMove();
    didAddSubview(view);
    setNeedsLayout(true);
    setNeedsDisplay(true);
}

// Mirrors `insertSubview`: hooks and window departure first, then the detach, then did-hooks and
// the parent's invalidation.
void View::removeFromSuperview()
{
    auto parent = superview();
    if (!parent)
        return;
    // Keeps this view alive while it is erased from the parent's vector, which may hold its last
    // owner.
    auto self = selfView();
    parent->willRemoveSubview(self);
    viewWillMoveToSuperview(nullptr);
    auto oldWindow = window();
    if (oldWindow) {
        notifyWindowWillMove(nullptr);
        oldWindow->viewWillLeaveWindow(*this);
    }
    // Any ancestor may own a constraint naming a view in this subtree; those are dropped so layout
    // never refers to detached views.
    for (auto ancestor = parent; ancestor; ancestor = ancestor->superview())
        ancestor->removeConstraintsReferencingSubtree(this);
    std::erase_if(parent->m_subviews, [&](auto& v) { return v.get() == this; });
    m_layer->removeFromSuperlayer();
    m_superview.reset();
    // Undoes the link made on insertion, either direct or through a view controller standing
    // between.
    auto next = nextResponder();
    if (next == parent)
        setNextResponder(nullptr);
    else if (next && next->nextResponder() == parent)
        next->setNextResponder(nullptr);
    setWindowForTree(nullptr);
    viewDidMoveToSuperview();
    if (oldWindow)
        notifyWindowDidMove();
    parent->setNeedsLayout(true);
    parent->setNeedsDisplay(true);
}

// Constraints are gathered first and removed afterwards, because `removeConstraint` erases from
// `m_constraints`.
void View::removeConstraintsReferencingSubtree(const View* subtree)
{
    std::vector<std::shared_ptr<LayoutConstraint>> doomed;
    for (auto& constraint : m_constraints) {
        auto first = constraint->firstItem();
        auto second = constraint->secondItem();
        if ((first && first->isDescendantOf(subtree)) || (second && second->isDescendantOf(subtree)))
            doomed.push_back(constraint);
    }
    // Constraints the subtree holds itself go with it.
    if (!doomed.empty())
        removeConstraints(doomed);
}

// Nothing happens when `old` is not a subview here or `replacement` is null.
void View::replaceSubview(const std::shared_ptr<View>& old, const std::shared_ptr<View>& replacement)
{
    auto found = std::find(m_subviews.begin(), m_subviews.end(), old);
    if (found == m_subviews.end() || !replacement)
        return;
    auto index = std::size_t(found - m_subviews.begin());
    old->removeFromSuperview();
    if (replacement->superview())
        replacement->removeFromSuperview();
    // The clamp keeps the index valid when the replacement was itself an earlier sibling. For [a,
    // old, r], index 1 leaves [a] after both removals, and r goes in at 1.
    insertSubview(replacement, std::min(index, m_subviews.size()));
}

// Iterates a copy because removals change `m_subviews`.
void View::setSubviews(std::vector<std::shared_ptr<View>> views)
{
    auto current = m_subviews;
    for (auto& view : current)
        if (std::find(views.begin(), views.end(), view) == views.end())
            view->removeFromSuperview();
    // `addSubview` removes and re-appends views already present, so the final order is exactly
    // that of `views`.
    for (auto& view : views)
        addSubview(view);
}

// A view counts as its own descendant.
bool View::isDescendantOf(const View* view) const
{
    for (auto current = this; current; current = current->m_superview.lock().get())
        if (current == view)
            return true;
    return false;
}

// Returns the nearest view, starting with this one, that contains `view`. A null `view` gives
// null.
std::shared_ptr<View> View::ancestorSharedWith(const View* view) const
{
    for (auto current = const_cast<View*>(this)->selfView(); current; current = current->superview())
        if (view && view->isDescendantOf(current.get()))
            return current;
    return nullptr;
}

// Only stores the pointers; callers send the window-move notifications around it.
void View::setWindowForTree(const std::shared_ptr<Window>& window)
{
    m_window = window;
    for (auto& subview : m_subviews)
        subview->setWindowForTree(window);
}

// Parents hear before children. Copies of the subview list are iterated because hooks may change
// it.
void View::notifyWindowWillMove(const std::shared_ptr<Window>& window)
{
    viewWillMoveToWindow(window);
    for (auto& subview : std::vector(m_subviews))
        subview->notifyWindowWillMove(window);
}

// Tracking areas are refreshed after each view's did-move hook and before its subviews'.
void View::notifyWindowDidMove()
{
    viewDidMoveToWindow();
    updateTrackingAreas();
    for (auto& subview : std::vector(m_subviews))
        subview->notifyWindowDidMove();
}

// Moves a subtree to a window without a superview change, using the same will/did order as
// insertion.
void View::moveToWindow(const std::shared_ptr<Window>& window)
{
    if (this->window() == window)
        return;
    auto oldWindow = this->window();
    notifyWindowWillMove(window);
    if (oldWindow)
        oldWindow->viewWillLeaveWindow(*this);
    setWindowForTree(window);
    effectiveAppearanceMayHaveChanged();
    notifyWindowDidMove();
}

// Empty hooks for subclasses to override.
void View::viewWillMoveToWindow(const std::shared_ptr<Window>&) { }
void View::viewDidMoveToWindow() { }
void View::viewWillMoveToSuperview(const std::shared_ptr<View>&) { }
void View::viewDidMoveToSuperview() { }
void View::didAddSubview(const std::shared_ptr<View>&) { }
void View::willRemoveSubview(const std::shared_ptr<View>&) { }
void View::awakeFromNib() { }

// MARK: Visibility and layer

void View::setHidden(bool hidden)
{
    // Showing again only reports the geometry change.
    if (m_hidden == hidden)
        return;
    // The window hears before the view is hidden, while the view still counts as shown.
    if (hidden)
        if (auto w = window())
            w->viewWillHide(*this);
    m_hidden = hidden;
    m_layer->setHidden(hidden);
    // After hiding, the window treats the view as gone from it.
    if (hidden)
        if (auto w = window())
            w->viewWillLeaveWindow(*this);
    geometryChanged();
}

// Checks this view and every ancestor.
bool View::isHiddenOrHasHiddenAncestor() const
{
    for (auto current = this; current; current = current->m_superview.lock().get())
        if (current->m_hidden)
            return true;
    return false;
}

// No equality check: every call invalidates the view.
void View::setAlphaValue(double alpha)
{
    m_alphaValue = alpha;
    m_layer->setOpacity(float(alpha));
    setNeedsDisplay(true);
}

// Only records the flag; every view already has a layer from `commonInit`.
void View::setWantsLayer(bool wants)
{
    m_wantsLayer = wants;
}

// Null and the current layer are ignored. The new layer takes the view's delegate, visibility and
// opacity, replaces the old one in its superlayer, and adopts the subviews' layers. During
// `commonInit` there is no old layer, so that step is skipped.
void View::setLayer(std::shared_ptr<Layer> layer)
{
    if (!layer || layer == m_layer)
        return;
    auto old = m_layer;
    m_layer = std::move(layer);
    // With anchor (0, 0) the layer's position is the frame origin.
    m_layer->setAnchorPoint({ 0, 0 });
    m_layer->setDelegate(m_layerDelegate);
    m_layer->setHidden(m_hidden);
    m_layer->setOpacity(float(m_alphaValue));
    if (old) {
        if (auto superlayer = old->superlayer())
            superlayer->replaceSublayer(old.get(), m_layer);
        for (auto& subview : m_subviews)
            m_layer->addSublayer(subview->m_layer);
    }
    updateLayerGeometry();
}

void View::updateLayerGeometry()
{
    // A layer flips its sublayers relative to its own space, which already has the superview's
    // flipping: only a change of direction flips.
    auto parent = superview();
    m_layer->setGeometryFlipped(isFlipped() != (parent && parent->isFlipped()));
    m_layer->setBounds(m_bounds);
    // The position is the anchor point's place in the superview (the origin for the usual anchor).
    auto anchor = m_layer->anchorPoint();
    // For a non-default anchor, say 0.5 on a frame at x 10 and 100 wide, the position x is 60.
    m_layer->setPosition(
        { m_frame.origin.x + anchor.x * m_frame.size.width, m_frame.origin.y + anchor.y * m_frame.size.height });
}

// Walks the whole subtree. `updateLayer` runs only for views that want it and need display, and
// every view's display flag is cleared.
void View::prepareLayersForDisplay()
{
    updateLayerGeometry();
    if (wantsUpdateLayer() && m_needsDisplay)
        updateLayer();
    m_needsDisplay = false;
    for (auto& subview : m_subviews)
        subview->prepareLayersForDisplay();
}

// MARK: Drawing

void View::draw(const Rect&) { }
void View::updateLayer() { }

// Records the appearance it draws with, which `effectiveAppearanceMayHaveChanged` compares against
// later.
void View::drawLayerContents(GraphicsContext& context)
{
    if (wantsUpdateLayer())
        return;
    const auto look = effectiveAppearance();
    m_drawnAppearance = look;
    Appearance::Scope appearance(look);
    if (context.isFlipped() == isFlipped()) {
        GraphicsContext::CurrentScope current(context);
        draw(m_bounds);
        return;
    }
    // The layer's space follows the superview's flipping; the view draws in its own.
    context.saveGraphicsState();
    // Mirrors y within the bounds, y′ = minY + maxY − y: for bounds 0 to 100, y 10 becomes 90.
    context.concat(AffineTransform { 1, 0, 0, -1, 0, m_bounds.minY() + m_bounds.maxY() });
    {
        GraphicsContext own(context.painter(), isFlipped());
        GraphicsContext::CurrentScope current(own);
        draw(m_bounds);
    }
    context.restoreGraphicsState();
}

// Passing false only clears the flag. True marks the whole layer, and with a window also flags it
// and reports the layer with the focus-ring margin.
void View::setNeedsDisplay(bool needs)
{
    m_needsDisplay = needs;
    if (!needs)
        return;
    m_layer->setNeedsDisplay();
    // Only the view's own pixels: its drawing, and a focus ring's width around it.
    if (auto w = window()) {
        w->m_viewsNeedDisplay = true;
        layerNeedsDisplay(*m_layer, focusRingMargin);
    }
}

// Acts only when this view is the window's focus-ring view.
void View::noteFocusRingMaskChanged()
{
    if (auto w = window(); w && w->focusRingView().get() == this)
        w->placeFocusRing();
}

// By default the ring surrounds this view itself, which must be owned by a shared pointer.
std::shared_ptr<View> View::focusRingTarget() const
{
    return std::const_pointer_cast<View>(std::static_pointer_cast<const View>(shared_from_this()));
}

// The rectangle is ignored; the whole view is marked.
void View::setNeedsDisplayInRect(const Rect&)
{
    setNeedsDisplay(true);
}

// Prepares this subtree's layers, then lets the window display.
void View::displayIfNeeded()
{
    prepareLayersForDisplay();
    if (auto w = window())
        w->displayIfNeeded();
}

// Forces a display whether or not anything was flagged.
void View::display()
{
    setNeedsDisplay(true);
    displayIfNeeded();
}

// MARK: Layout

void View::setNeedsLayout(bool needs)
{
    // False only clears the flag; true also registers the view with its window.
    m_needsLayout = needs;
    if (needs)
        if (auto w = window())
            w->viewNeedsLayout(*this);
}

void View::layout() { }

// With a window the whole window is laid out; otherwise only this tree.
void View::layoutSubtreeIfNeeded()
{
    if (auto w = window()) {
        w->layoutIfNeeded();
        return;
    }
    Window::layoutTree(*this);
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates)
{
    if (m_translatesMask == translates)
        return;
    m_translatesMask = translates;
    setNeedsLayout(true);
}

// Only subviews that translate their mask are resized. A copy is iterated because `setFrame` hooks
// may change the list.
void View::resizeSubviewsWithOldSize(Size oldSize)
{
    for (auto& subview : std::vector(m_subviews))
        if (subview->translatesAutoresizingMaskIntoConstraints())
            subview->resizeWithOldSuperviewSize(oldSize);
}

// A zero mask or no superview leaves the frame alone.
void View::resizeWithOldSuperviewSize(Size oldSize)
{
    auto parent = superview();
    if (!parent || m_autoresizingMask.rawValue == 0)
        return;
    auto newSize = parent->bounds().size;
    // Splits the size change evenly over the flexible parts: width growing by 30 with minimum
    // margin and width flexible adds 15 to the origin and 15 to the width. A flexible maximum
    // margin just takes its share. Lengths never drop below 0.
    auto distribute = [](double delta, bool minMargin, bool size, bool maxMargin, double& origin, double& length) {
        int parts = int(minMargin) + int(size) + int(maxMargin);
        if (parts == 0 || delta == 0)
            return;
        double share = delta / parts;
        if (minMargin)
            origin += share;
        if (size)
            length = std::max(0.0, length + share);
    };
    auto frame = m_frame;
    distribute(newSize.width - oldSize.width, m_autoresizingMask.contains(AutoresizingMask::minXMargin),
        m_autoresizingMask.contains(AutoresizingMask::width), m_autoresizingMask.contains(AutoresizingMask::maxXMargin),
        frame.origin.x, frame.size.width);
    // In a flipped superview the minimum-y margin is the top one.
    distribute(newSize.height - oldSize.height, m_autoresizingMask.contains(AutoresizingMask::minYMargin),
        m_autoresizingMask.contains(AutoresizingMask::height),
        m_autoresizingMask.contains(AutoresizingMask::maxYMargin), frame.origin.y, frame.size.height);
    setFrame(frame);
}

// Ignores null and constraints this view already owns. A constraint owned elsewhere moves here, so
// each has one owner.
void View::addConstraint(const std::shared_ptr<LayoutConstraint>& constraint)
{
    if (!constraint || constraint->owner().get() == this)
        return;
    if (auto owner = constraint->owner())
        owner->removeConstraint(constraint);
    constraint->m_owner = selfView();
    m_constraints.push_back(constraint);
    setNeedsLayout(true);
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (auto& constraint : constraints)
        addConstraint(constraint);
}

// Constraints this view does not own are ignored.
void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint)
{
    auto found = std::find(m_constraints.begin(), m_constraints.end(), constraint);
    if (found == m_constraints.end())
        return;
    (*found)->m_owner.reset();
    m_constraints.erase(found);
    setNeedsLayout(true);
}

void View::removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (auto& constraint : constraints)
        removeConstraint(constraint);
}

// Each anchor pairs this view with one attribute.
LayoutXAxisAnchor View::leadingAnchor()
{
    return { selfView(), LayoutAttribute::leading };
}
LayoutXAxisAnchor View::trailingAnchor()
{
    return { selfView(), LayoutAttribute::trailing };
}
LayoutXAxisAnchor View::leftAnchor()
{
    return { selfView(), LayoutAttribute::left };
}
LayoutXAxisAnchor View::rightAnchor()
{
    return { selfView(), LayoutAttribute::right };
}
LayoutXAxisAnchor View::centerXAnchor()
{
    return { selfView(), LayoutAttribute::centerX };
}
LayoutYAxisAnchor View::topAnchor()
{
    return { selfView(), LayoutAttribute::top };
}
LayoutYAxisAnchor View::bottomAnchor()
{
    return { selfView(), LayoutAttribute::bottom };
}
LayoutYAxisAnchor View::centerYAnchor()
{
    return { selfView(), LayoutAttribute::centerY };
}
LayoutDimension View::widthAnchor()
{
    return { selfView(), LayoutAttribute::width };
}
LayoutDimension View::heightAnchor()
{
    return { selfView(), LayoutAttribute::height };
}

// MARK: Events

std::shared_ptr<View> View::hitTest(Point point)
{
    // `point` is in the superview's coordinates. A hidden view hides its whole subtree from hits.
    if (m_hidden)
        return nullptr;
    auto parent = superview();
    // A root view tests its frame directly, with the y-up edge rule of `mouseInRect`.
    bool inside = parent ? parent->mouseInRect(point, m_frame)
                         : point.x >= m_frame.minX() && point.x < m_frame.maxX() && point.y > m_frame.minY()
            && point.y <= m_frame.maxY();
    if (!inside)
        return nullptr;
    auto local = convertFromSuperview(point);
    // Later subviews are on top, so they are tried first.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it)
        if (auto hit = (*it)->hitTest(local))
            return hit;
    return selfView();
}

// x is half-open, minX in and maxX out. For y from 0 to 10 in a y-up view, 10 is in and 0 is out.
bool View::mouseInRect(Point point, const Rect& rect) const
{
    if (point.x < rect.minX() || point.x >= rect.maxX())
        return false;
    // Pixel rows count from the top: in a y-up view the top edge is in and the bottom one out.
    if (isFlipped())
        return point.y >= rect.minY() && point.y < rect.maxY();
    return point.y > rect.minY() && point.y <= rect.maxY();
}

bool View::acceptsFirstMouse(const Event*) const
{
    return false;
}

// Any ancestor can refuse; a root accepts.
bool View::validateProposedFirstResponder(const Responder& responder, const Event* event) const
{
    auto parent = superview();
    return !parent || parent->validateProposedFirstResponder(responder, event);
}

bool View::mouseDownCanMoveWindow() const
{
    return false;
}

// Offers the event to direct subviews in order, skipping hidden ones; the first that handles it
// wins.
bool View::performKeyEquivalent(const Event& event)
{
    for (auto& subview : std::vector(m_subviews))
        if (!subview->isHidden() && subview->performKeyEquivalent(event))
            return true;
    return false;
}

// Null and duplicate areas are ignored. The area keeps only a weak link to this view.
void View::addTrackingArea(const std::shared_ptr<TrackingArea>& area)
{
    if (!area || std::find(m_trackingAreas.begin(), m_trackingAreas.end(), area) != m_trackingAreas.end())
        return;
    area->m_view = selfView();
    m_trackingAreas.push_back(area);
}

void View::removeTrackingArea(const std::shared_ptr<TrackingArea>& area)
{
    std::erase(m_trackingAreas, area);
}

void View::updateTrackingAreas() { }

// The same rectangle and cursor may be added more than once.
void View::addCursorRect(const Rect& rect, const std::shared_ptr<Cursor>& cursor)
{
    m_cursorRects.push_back({ rect, cursor });
}

// Removes every entry matching both rectangle and cursor.
void View::removeCursorRect(const Rect& rect, const std::shared_ptr<Cursor>& cursor)
{
    std::erase_if(m_cursorRects, [&](auto& entry) { return entry.rect == rect && entry.cursor == cursor; });
}

void View::discardCursorRects()
{
    m_cursorRects.clear();
}

void View::resetCursorRects() { }

// Each type is kept once, in the order first registered.
void View::registerForDraggedTypes(const std::vector<std::string>& types)
{
    for (auto& type : types)
        if (std::find(m_draggedTypes.begin(), m_draggedTypes.end(), type) == m_draggedTypes.end())
            m_draggedTypes.push_back(type);
}

// MARK: Appearance and lookup

void View::setAppearance(std::shared_ptr<Appearance> appearance)
{
    // Invalidates this view, then lets the whole subtree recheck its effective appearance.
    m_appearance = std::move(appearance);
    setNeedsDisplay(true);
    effectiveAppearanceMayHaveChanged();
}

// A drawing view redraws only if it drew before with a different appearance. The hook runs once
// per actual change, tracked separately in `m_toldAppearance`.
void View::effectiveAppearanceMayHaveChanged()
{
    // Layer-drawn views resolve their colours when they update their layers; they update again.
    const auto look = effectiveAppearance();
    const auto drawn = m_drawnAppearance.lock();
    if (wantsUpdateLayer()) {
        if (drawn != look) {
            m_drawnAppearance = look;
            setNeedsDisplay(true);
        }
    } else if (drawn && drawn != look) {
        setNeedsDisplay(true);
    }
    if (m_toldAppearance.lock() != look) {
        m_toldAppearance = look;
        viewDidChangeEffectiveAppearance();
    }
    // The hook may change the subviews.
    for (auto& subview : std::vector(m_subviews))
        subview->effectiveAppearanceMayHaveChanged();
}

// The nearest appearance set on this view or an ancestor wins, then the window's, then the
// application's.
std::shared_ptr<Appearance> View::effectiveAppearance() const
{
    for (auto current = this; current; current = current->m_superview.lock().get())
        if (current->m_appearance)
            return current->m_appearance;
    if (auto w = window())
        return w->effectiveAppearance();
    return Appearance::effectiveApplicationAppearance();
}

// An unchanged tip does nothing.
void View::setToolTip(std::string toolTip)
{
    if (m_toolTip == toolTip)
        return;
    m_toolTip = std::move(toolTip);
    if (auto w = window())
        w->toolTipDidChange(*this);
}

// Depth-first, this view before its subviews, earlier subviews first.
std::shared_ptr<View> View::viewWithTag(int tag)
{
    if (m_tag == tag)
        return selfView();
    for (auto& subview : m_subviews)
        if (auto found = subview->viewWithTag(tag))
            return found;
    return nullptr;
}

// MARK: Key-view loop

void View::setNextKeyView(const std::shared_ptr<View>& view)
{
    // The old next view's back link is cleared only if it still points here.
    if (auto old = nextKeyView(); old && old->previousKeyView().get() == this)
        old->m_previousKeyView.reset();
    m_nextKeyView = view;
    if (view)
        view->m_previousKeyView = selfView();
}

bool View::canBecomeKeyView() const
{
    return window() && acceptsKeyboardFocus() && !isHiddenOrHasHiddenAncestor();
}

namespace {

    // The first view along the links from `view` that can become key view; links may loop.
    std::shared_ptr<View> validAlongLinks(const View& view, bool forward)
    {
        // `seen` stops loops: with a → b → a and b unable to become key, the result is null.
        std::vector<const View*> seen { &view };
        auto next = forward ? view.nextKeyView() : view.previousKeyView();
        while (next && std::find(seen.begin(), seen.end(), next.get()) == seen.end()) {
            if (next->canBecomeKeyView())
                return next;
            seen.push_back(next.get());
            next = forward ? next->nextKeyView() : next->previousKeyView();
        }
        return nullptr;
    }

} // namespace

// An explicit link takes precedence; only without one does the window pick by place.
std::shared_ptr<View> View::nextValidKeyView() const
{
    if (nextKeyView())
        return validAlongLinks(*this, true);
    auto w = window();
    return w ? w->keyViewByPlace(*this, true) : nullptr;
}

std::shared_ptr<View> View::previousValidKeyView() const
{
    if (previousKeyView())
        return validAlongLinks(*this, false);
    auto w = window();
    return w ? w->keyViewByPlace(*this, false) : nullptr;
}

// MARK: Rendering

std::shared_ptr<BitmapImageRep> View::bitmapImageRepForCachingDisplayInRect(const Rect& rect) const
{
    // Pixels are points times the backing scale, rounded up: 10.2 points at scale 2 give 21
    // pixels. The bitmap's size stays in points.
    double scale = 1;
    if (auto w = window())
        scale = w->backingScaleFactor();
    int width = int(std::ceil(rect.width() * scale));
    int height = int(std::ceil(rect.height() * scale));
    if (width <= 0 || height <= 0)
        return nullptr;
    auto rep = BitmapImageRep::make(width, height);
    if (rep)
        rep->setSize(rect.size);
    return rep;
}

// Lays out and prepares layers first. The scale is bitmap pixels per point of `rect`'s width.
void View::cacheDisplayInRect(const Rect& rect, BitmapImageRep& bitmap)
{
    if (bitmap.pixelsWide() <= 0 || rect.width() <= 0)
        return;
    layoutSubtreeIfNeeded();
    prepareLayersForDisplay();
    double scale = double(bitmap.pixelsWide()) / rect.width();
    // The layer is drawn from its own bounds; its position in the superview does not count. Drawn
    // alone it starts from an upright space, so it flips by its own view's flipping.
    const bool relativeFlip = m_layer->isGeometryFlipped();
    m_layer->setGeometryFlipped(isFlipped());
    // The whole view into a bitmap of its size, as one that is drawn again and again is: into the
    // bitmap's own pixels, without a fresh picture and a copy of it each time.
    if (rect == m_bounds && LayerRenderer::renderInto(bitmap.mutableBitmap(), *m_layer, scale)) {
        m_layer->setGeometryFlipped(relativeFlip);
        return;
    }
    auto rendered = LayerRenderer::render(*m_layer, scale);
    m_layer->setGeometryFlipped(relativeFlip);
    // The bitmap's rows run top down: in a y-up view the rectangle's top is its maximum y.
    double top = isFlipped() ? rect.minY() - m_bounds.minY() : m_bounds.maxY() - rect.maxY();
    double left = rect.minX() - m_bounds.minX();
    // Offsets are rounded to whole pixels and the copy takes the bitmap's pixel size.
    auto part = rendered.copy(
        int(std::lround(left * scale)), int(std::lround(top * scale)), bitmap.pixelsWide(), bitmap.pixelsHigh());
    bitmap.mutableBitmap() = std::move(part);
}

} // namespace platform
