#pragma once

#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Color.hpp"

#include <memory>

namespace platform {

class ScrollView;
class TimedTransition;

// The view through which a scroll view shows part of its document view: its bounds origin is the
// scroll position in the document's coordinates. Subclasses may widen the scrollable area by
// overriding `documentRect`. Flipped whenever the document view is.
class ClipView : public View {
public:
    ClipView();
    explicit ClipView(const Rect& frame);
    explicit ClipView(const Coder& coder);
    ~ClipView() override;

    std::string className() const override { return "ClipView"; }
    bool isFlipped() const override;

    std::shared_ptr<View> documentView() const { return m_documentView.lock(); }
    void setDocumentView(const std::shared_ptr<View>& view);

    // The area that can be scrolled over: the document view's frame, at least as large as the clip
    // view's bounds.
    virtual Rect documentRect() const;
    // The part of the document shown, in the document view's coordinates.
    Rect documentVisibleRect() const;
    // The bounds a proposed scroll position may take: within the document rectangle.
    virtual Rect constrainBoundsRect(const Rect& proposed) const;
    // Moves the bounds origin to `point` (constrained) and tells the enclosing scroll view.
    virtual void scrollToPoint(Point point);
    // Moves the bounds origin to `point` (constrained) over `duration` seconds of the animation clock
    // with the default timing, a step per frame of the main run loop, telling the enclosing scroll
    // view at each step. Any other scroll meanwhile ends the animation where it is.
    void animateScrollToPoint(Point point, double duration);
    // Moves the bounds origin to `origin` as it is (not constrained) over `duration` seconds, as
    // above; 0 or less moves it at once.
    void animateBoundsOrigin(Point origin, double duration);
    bool isAnimatingScroll() const { return m_scrollAnimation != nullptr; }
    // Scrolls just enough to show `rect` (document coordinates); answers whether it moved.
    bool scrollRectToVisible(const Rect& rect);

    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);
    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Color color);

    void draw(const Rect& dirtyRect) override;
    void setFrameSize(const Size& size) override;
    // Every move of the bounds (a scroll) lets the document prepare what it now shows.
    void setBounds(const Rect& bounds) override;
    void didChangeSubviewGeometry(View& subview) override;
    void willRemoveSubview(const std::shared_ptr<View>& subview) override;

private:
    void initialize();
    // Lets the document prepare what the shown part needs.
    void visibleAreaDidChange();
    void moveBoundsOrigin(Point origin);
    void stopScrollAnimation();

    std::unique_ptr<TimedTransition> m_scrollAnimation;

    std::weak_ptr<View> m_documentView;
    bool m_drawsBackground = true;
    Color m_backgroundColor = Color::controlBackgroundColor();
    bool m_adjusting = false;
};

} // namespace platform
