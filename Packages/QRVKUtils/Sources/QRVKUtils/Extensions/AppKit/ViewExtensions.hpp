#pragma once

#include "Platform/AppKit/LayoutConstraint.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Foundation/Value.hpp"
#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Graphics/ImageRep.hpp"

#include <memory>
#include <optional>

// Operations the kit adds to views: one-call constraint pinning, frame centring, point conversion,
// frame setters that ignore negative sizes, animated moves and resizes, fades, cursor-rectangle
// switches, a mouse-inside test and rendering to a bitmap. None keeps state. Main thread only.
namespace QRVKUtils {

// One layout priority per edge.
struct SuperviewConstraintPriorities {
    platform::LayoutPriority leading;
    platform::LayoutPriority trailing;
    platform::LayoutPriority top;
    platform::LayoutPriority bottom;

    // All four edges at `priority`.
    explicit SuperviewConstraintPriorities(platform::LayoutPriority priority)
        : leading(priority)
        , trailing(priority)
        , top(priority)
        , bottom(priority)
    {
    }

    // 750.
    static platform::LayoutPriority defaultValue();
    // All four at defaultValue().
    static const SuperviewConstraintPriorities& defaultHigh();
};

// Every constraint helper turns off the view's autoresizing-mask constraints first, then sets each
// constraint's priority and activates it, in the order stated. The superview variants do nothing
// without a superview.

// Height = current frame height, centre Y = target's; leading (+value) and trailing (+value, added as
// given) when given; width = current frame width unless both are given; centre X = target's when
// neither is. Activated in the order centre X, centre Y, width, height, leading, trailing.
void addCenteredConstraints(platform::View& view, platform::View& target, platform::LayoutPriority priority,
    std::optional<double> leadingValue, std::optional<double> trailingValue);
void addCenteredConstraintsToSuperview(platform::View& view, platform::LayoutPriority priority,
    std::optional<double> leadingValue, std::optional<double> trailingValue);

// Leading +left, trailing −right, top +top, bottom −bottom, at the record's priorities (750 each
// without one), in that order.
void addEdgeInsetConstraints(platform::View& view, platform::View& target,
    const std::optional<SuperviewConstraintPriorities>& priorities, const platform::EdgeInsets& insets);
void addEdgeInsetConstraints(platform::View& view, platform::View& target, platform::LayoutPriority priority,
    const platform::EdgeInsets& insets);
void addEdgeInsetConstraintsToSuperview(
    platform::View& view, platform::LayoutPriority priority, const platform::EdgeInsets& insets);
void addEdgeInsetConstraintsToSuperview(
    platform::View& view, const SuperviewConstraintPriorities& priorities, const platform::EdgeInsets& insets);
// A margin of `constant` on every side.
void addEqualEdgesConstraints(
    platform::View& view, platform::View& target, platform::LayoutPriority priority, double constant);
void addEqualEdgesConstraintsToSuperview(platform::View& view, platform::LayoutPriority priority, double constant);

// Leading (+value) and trailing (−value) when given, the top edge +topValue (or the bottom edge
// −bottomValue), width unless both horizontal values are given, centre X when neither is, height; in
// the order leading, trailing, edge, width, height, centre X.
void addTopEdgeContraints(platform::View& view, platform::View& target, std::optional<double> leadingValue,
    std::optional<double> trailingValue, double topValue, platform::LayoutPriority priority);
void addTopEdgeContraintsToSuperview(platform::View& view, std::optional<double> leadingValue,
    std::optional<double> trailingValue, double topValue, platform::LayoutPriority priority);
void addBottomEdgeContraints(platform::View& view, platform::View& target, std::optional<double> leadingValue,
    std::optional<double> trailingValue, double bottomValue, platform::LayoutPriority priority);
void addBottomEdgeContraintsToSuperview(platform::View& view, std::optional<double> leadingValue,
    std::optional<double> trailingValue, double bottomValue, platform::LayoutPriority priority);

// Removes the view's own constraints.
void removeAllConstraints(platform::View& view);
// Removes from the superview the constraints whose first anchor is the view's leading, trailing, top
// or bottom anchor.
void removeSuperviewConstraints(platform::View& view);

// Frame centring in the superview's frame size, without rounding; nothing without a superview.
void centerInSuperview(platform::View& view);
void centerVerticalInSuperview(platform::View& view);
void centerHorizontalInSuperview(platform::View& view);

// The event's window location in the superview's coordinates (the window's without a superview).
platform::Point convertEventToSuperview(platform::View& view, const platform::Event& event);
platform::Point convertToSuperview(platform::View& view, platform::Point localPoint);
// Whether the event's window location lies in (0, 0, frame width, frame height) of the view.
bool isMouseInFrame(platform::View& view, const platform::Event& event);

// Frame setters that ignore negative (and not-a-number) sizes.
void setFrameWidth(platform::View& view, double width);
void setFrameHeight(platform::View& view, double height);
// Moves the frame origin, animating the layer from where it is when the duration is above 0.
void moveTo(platform::View& view, double x, double duration);
void moveTo(platform::View& view, platform::Point point, double duration);
// Resizes the frame, adding an animation under "bounds.size" when the duration is above 0.
void sizeTo(platform::View& view, platform::Size size, double duration);

// Fades of the view's layer.
void opacityFadeIn(platform::View& view, double duration);
void opacityFadeOut(platform::View& view, double duration);

// Cursor-rectangle switches on the view's window; nothing without a window.
void enableCursorRects(platform::View& view);
void disableCursorRects(platform::View& view);

// The rectangle (the bounds when absent) drawn into a bitmap; nothing when none can be made.
std::shared_ptr<platform::BitmapImageRep> rasterize(platform::View& view, std::optional<platform::Rect> bounds);
// The bounds drawn and encoded in the file type; nothing when that gives no data.
std::optional<platform::Data> rasterize(platform::View& view, platform::BitmapImageFileType format);

} // namespace QRVKUtils
