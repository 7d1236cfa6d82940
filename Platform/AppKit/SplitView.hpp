#pragma once

#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Color.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {

class SplitView;

// How a split view draws its dividers, with the platform's raw values.
enum class SplitViewDividerStyle { thick = 1, thin = 2, paneSplitter = 3 };

// What a split view asks of the program while a divider moves. Held weakly.
class SplitViewDelegate {
public:
    virtual ~SplitViewDelegate() = default;
    // Limits for divider `index`, given the split view's own limits.
    virtual double constrainMinCoordinate(SplitView&, double proposed, int /*index*/) { return proposed; }
    virtual double constrainMaxCoordinate(SplitView&, double proposed, int /*index*/) { return proposed; }
    // The position a divider takes for a proposed one (within the limits).
    virtual double constrainSplitPosition(SplitView&, double proposed, int /*index*/) { return proposed; }
    virtual void splitViewDidResizeSubviews(SplitView&) { }
};

// Panes side by side (vertical dividers) or one above the other (horizontal dividers), separated by
// dividers that the user drags. A divider's position is the coordinate of its leading (left or top)
// edge along the split axis. Subclasses may override the divider's thickness, colour and drawing.
class SplitView : public View {
public:
    SplitView();
    explicit SplitView(const Rect& frame);
    explicit SplitView(const Coder& coder);

    std::string className() const override { return "SplitView"; }
    bool isFlipped() const override { return true; }

    // True: the panes sit side by side with vertical dividers.
    bool isVertical() const { return m_vertical; }
    void setVertical(bool vertical);

    // The panes, in order (every subview is a pane).
    const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return subviews(); }
    void addArrangedSubview(const std::shared_ptr<View>& view);
    void insertArrangedSubview(const std::shared_ptr<View>& view, int index);
    void removeArrangedSubview(const std::shared_ptr<View>& view);

    // Subclasses may fix the style.
    virtual SplitViewDividerStyle dividerStyle() const { return m_dividerStyle; }
    virtual void setDividerStyle(SplitViewDividerStyle style);
    virtual double dividerThickness() const;
    virtual Color dividerColor() const;
    virtual void drawDivider(const Rect& rect);

    std::shared_ptr<SplitViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<SplitViewDelegate>& delegate) { m_delegate = delegate; }

    // The range a divider may move in: from the start of the pane before it to the end of the
    // pane after it, less the divider.
    double minPossiblePositionOfDivider(int index) const;
    double maxPossiblePositionOfDivider(int index) const;
    // The divider's position now; -1 for a divider that does not exist.
    double positionOfDivider(int index) const;
    // Moves a divider within its limits (and the delegate's), resizing the two panes beside it.
    void setPosition(double position, int index);
    // The divider's rectangle, in the split view's coordinates.
    Rect rectOfDivider(int index) const;
    // Lays the panes out to fill the split view, keeping their proportions along the split axis.
    virtual void adjustSubviews();

    void resizeSubviewsWithOldSize(Size oldSize) override;
    void draw(const Rect& dirtyRect) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void resetCursorRects() override;

    // The keyboard, as paned views take it on this desktop. With a divider the split view is a Tab
    // stop (a click leaves the keyboard where it was) whose focus ring marks the keyed divider. The
    // arrow keys along the split axis move it by keyboardStep points, Home and End to its limits, all
    // through setPosition, so that the limits and the delegate hold as for a drag. With several
    // dividers, Tab (Shift-Tab) goes on to the next (previous) divider before it leaves the split
    // view. Other keys go on along the responder chain.
    static constexpr double keyboardStep = 10;
    bool acceptsKeyboardFocus() const override { return subviews().size() > 1; }
    bool becomeFirstResponder() override;
    void keyDown(const Event& event) override;
    // The divider the keys move: the first when the keyboard came by Tab or the program, the last when
    // it came by Shift-Tab; -1 without dividers.
    int keyedDivider() const;
    Rect focusRingMaskBounds() const override;

private:
    double along(Point point) const { return m_vertical ? point.x : point.y; }
    double startOf(const View& view) const { return m_vertical ? view.frame().minX() : view.frame().minY(); }
    double lengthOf(const View& view) const { return m_vertical ? view.frame().width() : view.frame().height(); }
    double axisLength() const { return m_vertical ? bounds().width() : bounds().height(); }
    void place(View& view, double start, double length) const;
    int dividerAtPoint(Point point) const;
    int dividerCount() const { return std::max(0, static_cast<int>(subviews().size()) - 1); }
    // Keys the divider `step` away from the keyed one; answers false past the first or the last.
    bool keyAnotherDivider(int step);
    void didResize();

    bool m_vertical = false;
    SplitViewDividerStyle m_dividerStyle = SplitViewDividerStyle::thick;
    std::weak_ptr<SplitViewDelegate> m_delegate;
    int m_draggedDivider = -1;
    double m_grabOffset = 0;
    int m_keyedDivider = 0;
};

} // namespace platform
