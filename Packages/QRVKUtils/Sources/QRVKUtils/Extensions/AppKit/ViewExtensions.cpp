/*
 * View helpers for Auto Layout pinning, frame centring, coordinate conversion, size setters, layer
 * animations, cursor rectangles and bitmap capture. Every constraint builder ends in activate,
 * which skips absent constraints. The superview variants look up the superview and forward to the
 * target versions, and the inset and equal-edge forms reduce to the record-based
 * addEdgeInsetConstraints. Animated moves and resizes add a layer animation and then set the frame
 * directly. The encoding form of rasterize builds on the bitmap form.
 */
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"

#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Animation.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include <cmath>
#include <vector>

namespace QRVKUtils {

using namespace platform;
using namespace QRVKUtils;

namespace {

    using ConstraintRef = std::shared_ptr<LayoutConstraint>;

    // Absent constraints arrive as null references, so callers can pass every optional slot in one
    // list; the priority is set before activation, so the constraint enters layout at its final
    // priority.
    void activate(const ConstraintRef& constraint, LayoutPriority priority)
    {
        if (!constraint)
            return;
        constraint->setPriority(priority);
        constraint->setActive(true);
    }

} // namespace

LayoutPriority SuperviewConstraintPriorities::defaultValue()
{
    // Built once on first call; every default record derives from it.
    static const LayoutPriority value = 750;
    return value;
}

const SuperviewConstraintPriorities& SuperviewConstraintPriorities::defaultHigh()
{
    // One shared record, created on first use and kept for the program's life; callers get a
    // reference, and addEdgeInsetConstraints copies it.
    static const SuperviewConstraintPriorities priorities(defaultValue());
    return priorities;
}

void addCenteredConstraints(View& view, View& target, LayoutPriority priority, std::optional<double> leadingValue,
    std::optional<double> trailingValue)
{
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    // Width and height are taken from the frame at call time, so a view with a zero-size frame
    // gets zero constants.
    auto height = view.heightAnchor().constraintEqualToConstant(view.frame().height());
    auto centerY = view.centerYAnchor().constraintEqualToAnchor(target.centerYAnchor());
    ConstraintRef leading, trailing, width, centerX;
    if (leadingValue)
        leading = view.leadingAnchor().constraintEqualToAnchor(target.leadingAnchor(), *leadingValue);
    // Added as given: a positive value puts the trailing edge beyond the target's.
    if (trailingValue)
        trailing = view.trailingAnchor().constraintEqualToAnchor(target.trailingAnchor(), *trailingValue);
    // Example: only leadingValue 10 gives leading, centre Y, width and height; with both values
    // width is dropped, so the two edges set it; with neither, centre X takes the place of the
    // edges.
    if (!(leadingValue && trailingValue))
        width = view.widthAnchor().constraintEqualToConstant(view.frame().width());
    if (!leadingValue && !trailingValue)
        centerX = view.centerXAnchor().constraintEqualToAnchor(target.centerXAnchor());
    for (auto& constraint : { centerX, centerY, width, height, leading, trailing })
        activate(constraint, priority);
}

void addCenteredConstraintsToSuperview(
    View& view, LayoutPriority priority, std::optional<double> leadingValue, std::optional<double> trailingValue)
{
    if (auto superview = view.superview())
        addCenteredConstraints(view, *superview, priority, leadingValue, trailingValue);
}

void addEdgeInsetConstraints(
    View& view, View& target, const std::optional<SuperviewConstraintPriorities>& priorities, const EdgeInsets& insets)
{
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    // The record is copied, so the shared default is never changed.
    auto record = priorities.value_or(SuperviewConstraintPriorities::defaultHigh());
    auto leading = view.leadingAnchor().constraintEqualToAnchor(target.leadingAnchor(), insets.left);
    // Trailing and bottom constants are negated so positive insets pull those edges inward: right
    // 8 puts the view's trailing edge 8 points inside the target's.
    auto trailing = view.trailingAnchor().constraintEqualToAnchor(target.trailingAnchor(), -insets.right);
    auto top = view.topAnchor().constraintEqualToAnchor(target.topAnchor(), insets.top);
    auto bottom = view.bottomAnchor().constraintEqualToAnchor(target.bottomAnchor(), -insets.bottom);
    activate(leading, record.leading);
    activate(trailing, record.trailing);
    activate(top, record.top);
    activate(bottom, record.bottom);
}

void addEdgeInsetConstraints(View& view, View& target, LayoutPriority priority, const EdgeInsets& insets)
{
    addEdgeInsetConstraints(view, target, SuperviewConstraintPriorities(priority), insets);
}

void addEdgeInsetConstraintsToSuperview(View& view, LayoutPriority priority, const EdgeInsets& insets)
{
    if (auto superview = view.superview())
        addEdgeInsetConstraints(view, *superview, priority, insets);
}

void addEdgeInsetConstraintsToSuperview(
    View& view, const SuperviewConstraintPriorities& priorities, const EdgeInsets& insets)
{
    // The record reaches the optional overload, so its four priorities are used as given.
    if (auto superview = view.superview())
        addEdgeInsetConstraints(view, *superview, std::optional(priorities), insets);
}

void addEqualEdgesConstraints(View& view, View& target, LayoutPriority priority, double constant)
{
    addEdgeInsetConstraints(view, target, priority, EdgeInsets { constant, constant, constant, constant });
}

void addEqualEdgesConstraintsToSuperview(View& view, LayoutPriority priority, double constant)
{
    if (auto superview = view.superview())
        addEqualEdgesConstraints(view, *superview, priority, constant);
}

namespace {

    // Shared by the top and bottom variants; unlike addCenteredConstraints, trailingValue is
    // negated here, so 12 puts the trailing edge 12 points inside the target's.
    void addEdgeContraints(View& view, View& target, std::optional<double> leadingValue,
        std::optional<double> trailingValue, bool top, double edgeValue, LayoutPriority priority)
    {
        view.setTranslatesAutoresizingMaskIntoConstraints(false);
        ConstraintRef leading, trailing, width, centerX;
        if (leadingValue)
            leading = view.leadingAnchor().constraintEqualToAnchor(target.leadingAnchor(), *leadingValue);
        if (trailingValue)
            trailing = view.trailingAnchor().constraintEqualToAnchor(target.trailingAnchor(), -*trailingValue);
        // top chooses the edge; the bottom constant is negated as in addEdgeInsetConstraints.
        auto edge = top ? view.topAnchor().constraintEqualToAnchor(target.topAnchor(), edgeValue)
                        : view.bottomAnchor().constraintEqualToAnchor(target.bottomAnchor(), -edgeValue);
        if (!(leadingValue && trailingValue))
            width = view.widthAnchor().constraintEqualToConstant(view.frame().width());
        if (!leadingValue && !trailingValue)
            centerX = view.centerXAnchor().constraintEqualToAnchor(target.centerXAnchor());
        auto height = view.heightAnchor().constraintEqualToConstant(view.frame().height());
        for (auto& constraint : { leading, trailing, edge, width, height, centerX })
            activate(constraint, priority);
    }

} // namespace

void addTopEdgeContraints(View& view, View& target, std::optional<double> leadingValue,
    std::optional<double> trailingValue, double topValue, LayoutPriority priority)
{
    addEdgeContraints(view, target, leadingValue, trailingValue, true, topValue, priority);
}

void addTopEdgeContraintsToSuperview(View& view, std::optional<double> leadingValue,
    std::optional<double> trailingValue, double topValue, LayoutPriority priority)
{
    if (auto superview = view.superview())
        addTopEdgeContraints(view, *superview, leadingValue, trailingValue, topValue, priority);
}

void addBottomEdgeContraints(View& view, View& target, std::optional<double> leadingValue,
    std::optional<double> trailingValue, double bottomValue, LayoutPriority priority)
{
    addEdgeContraints(view, target, leadingValue, trailingValue, false, bottomValue, priority);
}

void addBottomEdgeContraintsToSuperview(View& view, std::optional<double> leadingValue,
    std::optional<double> trailingValue, double bottomValue, LayoutPriority priority)
{
    if (auto superview = view.superview())
        addBottomEdgeContraints(view, *superview, leadingValue, trailingValue, bottomValue, priority);
}

void removeAllConstraints(View& view)
{
    // A separate copy of the list is handed over, so the removal does not walk the list it is
    // changing.
    view.removeConstraints(std::vector(view.constraints()));
}

void removeSuperviewConstraints(View& view)
{
    auto superview = view.superview();
    if (!superview)
        return;
    LayoutAnchor edges[] = { view.leadingAnchor(), view.trailingAnchor(), view.topAnchor(), view.bottomAnchor() };
    std::vector<ConstraintRef> matching;
    // Only the first anchor is checked: constraints where the view's edge is the second anchor
    // stay in place, and so do its width, height and centre constraints.
    for (auto& constraint : superview->constraints()) {
        auto first = constraint->firstAnchor();
        for (auto& edge : edges)
            if (first == edge) {
                matching.push_back(constraint);
                break;
            }
    }
    // Matches are gathered first and removed in one call after the walk, so the superview's list
    // is not changed while it is read.
    superview->removeConstraints(matching);
}

void centerInSuperview(View& view)
{
    auto superview = view.superview();
    if (!superview)
        return;
    auto frame = view.frame();
    auto outer = superview->frame();
    // Example: a 400 × 300 superview and a 100 × 50 view give origin (150, 125); fractional
    // results are kept as they are.
    frame.origin = { outer.width() * 0.5 - frame.width() * 0.5, outer.height() * 0.5 - frame.height() * 0.5 };
    view.setFrame(frame);
}

void centerVerticalInSuperview(View& view)
{
    auto superview = view.superview();
    if (!superview)
        return;
    auto frame = view.frame();
    // Only y changes; x and the size stay as they were.
    frame.origin.y = superview->frame().height() * 0.5 - frame.height() * 0.5;
    view.setFrame(frame);
}

void centerHorizontalInSuperview(View& view)
{
    auto superview = view.superview();
    if (!superview)
        return;
    auto frame = view.frame();
    frame.origin.x = superview->frame().width() * 0.5 - frame.width() * 0.5;
    view.setFrame(frame);
}

Point convertEventToSuperview(View& view, const Event& event)
{
    // A null view means the window's coordinates, so this turns the window location into the
    // view's own, then into the superview's.
    auto local = view.convertPointFromView(event.locationInWindow(), nullptr);
    return view.convertPointToView(local, view.superview().get());
}

Point convertToSuperview(View& view, Point localPoint)
{
    return view.convertPointToView(localPoint, view.superview().get());
}

bool isMouseInFrame(View& view, const Event& event)
{
    auto local = view.convertPointFromView(event.locationInWindow(), nullptr);
    // The frame's size at the origin stands in for the bounds, so a shifted bounds origin is not
    // taken into account.
    return Rect({ 0, 0 }, view.frame().size).contains(local);
}

void setFrameWidth(View& view, double width)
{
    auto height = view.frame().size.height;
    // The current height is checked too, so nothing changes while the frame's other side is
    // negative.
    if (width >= 0 && height >= 0)
        view.setFrameSize({ width, height });
}

void setFrameHeight(View& view, double height)
{
    auto width = view.frame().size.width;
    if (height >= 0 && width >= 0)
        view.setFrameSize({ width, height });
}

void moveTo(View& view, double x, double duration)
{
    // Keeps the current y, so only the horizontal position moves.
    moveTo(view, Point { x, view.frame().origin.y }, duration);
}

void moveTo(View& view, Point point, double duration)
{
    auto& layer = view.layer();
    if (layer && duration > 0) {
        // The layer's position is its anchor point, not the frame origin: both ends are positions,
        // so the view slides from where it is instead of jumping by part of its size.
        auto anchor = layer->anchorPoint();
        auto size = view.frame().size;
        // Example: anchor (0.5, 0.5) and a 100 × 40 frame give offset (50, 20); moving from (0, 0)
        // to (200, 0) animates position (50, 20) to (250, 20).
        Point offset { anchor.x * size.width, anchor.y * size.height };
        auto animation = BasicAnimation::make();
        animation->fromValue = view.frame().origin + offset;
        animation->toValue = point + offset;
        animation->duration = duration;
        layer->addAnimation(animation, "position");
    }
    // Set after any animation is added, and whether or not one was, so the frame holds the end
    // value once the animation is gone.
    view.setFrameOrigin(point);
}

void sizeTo(View& view, Size size, double duration)
{
    auto& layer = view.layer();
    if (layer && duration > 0) {
        auto animation = BasicAnimation::make();
        animation->fromValue = view.frame().size;
        animation->toValue = size;
        animation->duration = duration;
        // Runs from the current frame size; unlike moveTo, no anchor offset is applied.
        layer->addAnimation(animation, "bounds.size");
    }
    view.setFrameSize(size);
}

void opacityFadeIn(View& view, double duration)
{
    // Without a layer the view is left as it is; the layer overload performs the fade.
    if (auto& layer = view.layer())
        QRVKUtils::opacityFadeIn(*layer, duration);
}

void opacityFadeOut(View& view, double duration)
{
    if (auto& layer = view.layer())
        QRVKUtils::opacityFadeOut(*layer, duration);
}

void enableCursorRects(View& view)
{
    // The state is read first, so the window is only switched when it is in the other state.
    if (auto window = view.window(); window && !window->areCursorRectsEnabled())
        window->enableCursorRects();
}

void disableCursorRects(View& view)
{
    if (auto window = view.window(); window && window->areCursorRectsEnabled())
        window->disableCursorRects();
}

std::shared_ptr<BitmapImageRep> rasterize(View& view, std::optional<Rect> bounds)
{
    auto rect = bounds.value_or(view.bounds());
    auto bitmap = view.bitmapImageRepForCachingDisplayInRect(rect);
    if (!bitmap)
        return nullptr;
    // The bitmap's size is set to the rectangle's size in points, whatever its pixel count, before
    // the view draws into it.
    bitmap->setSize(rect.size);
    view.cacheDisplayInRect(rect, *bitmap);
    return bitmap;
}

std::optional<Data> rasterize(View& view, BitmapImageFileType format)
{
    // The view's bounds are drawn; a failure at either step gives no data.
    auto bitmap = rasterize(view, std::nullopt);
    if (!bitmap)
        return std::nullopt;
    return bitmap->representationUsingType(format);
}

} // namespace QRVKUtils
