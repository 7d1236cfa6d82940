#pragma once

#include "Platform/AppKit/ClipView.hpp"
#include "Platform/AppKit/Scroller.hpp"

#include <memory>

namespace platform {

// The border a scroll view draws around its content, with the platform's raw values.
enum class BorderType { noBorder = 0, lineBorder = 1, bezelBorder = 2, grooveBorder = 3 };

// How far a scroll view lets the content move past its ends, with the platform's raw values. The
// content never moves past its ends here; the setting is kept for callers.
enum class ScrollElasticity { automatic = 0, none = 1, allowed = 2 };

// How scrollers are shown, with the platform's raw values. Legacy scrollers take room beside the
// content; overlay scrollers lie over its edge and, when they hide automatically, show only while
// the content scrolls.
enum class ScrollerStyle { legacy = 0, overlay = 1 };

// A view that shows part of a larger document view through a clip view, with scrollers that may
// hide themselves when everything fits. Scroll-wheel events scroll it, along the predominant axis
// only when asked. Magnification is not offered: it stays at 1.
class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(const Rect& frame);
    explicit ScrollView(const Coder& coder);

    std::string className() const override { return "ScrollView"; }

    // Interface files give the scroll view its document view through the outlet "documentView".
    bool setOutlet(const std::string& name, const OutletValue& value) override;

    // The clip view; a subclass of ClipView may replace it (the document view moves over).
    const std::shared_ptr<ClipView>& contentView() const
    {
        attach();
        return m_contentView;
    }
    void setContentView(const std::shared_ptr<ClipView>& clipView);
    std::shared_ptr<View> documentView() const { return contentView()->documentView(); }
    void setDocumentView(const std::shared_ptr<View>& view) { contentView()->setDocumentView(view); }
    // The part of the document shown, in the document view's coordinates.
    Rect documentVisibleRect() const { return m_contentView->documentVisibleRect(); }
    Size contentSize() const { return m_contentView->frame().size; }

    // Scrollers. They exist while wanted; with automatic hiding they show only when the document
    // does not fit along their axis.
    bool hasVerticalScroller() const { return m_hasVertical; }
    void setHasVerticalScroller(bool has);
    bool hasHorizontalScroller() const { return m_hasHorizontal; }
    void setHasHorizontalScroller(bool has);
    const std::shared_ptr<Scroller>& verticalScroller() const { return m_vertical; }
    const std::shared_ptr<Scroller>& horizontalScroller() const { return m_horizontal; }
    bool autohidesScrollers() const { return m_autohides; }
    void setAutohidesScrollers(bool autohides);
    // Overlay unless set: the platform's usual style. In the overlay style scrollers that hide
    // automatically stay hidden while the content is idle and show for a moment when it scrolls.
    ScrollerStyle scrollerStyle() const { return m_scrollerStyle; }
    void setScrollerStyle(ScrollerStyle style);
    // Shows overlay scrollers that hide automatically for a moment (`scrollerLingerSeconds`).
    void flashScrollers();
    static constexpr double scrollerLingerSeconds = 1.0;

    // Wheel scrolling: a wheel's line step (points per line), and whether a gesture moves along its
    // larger axis only.
    double lineScroll() const { return m_verticalLineScroll; }
    void setLineScroll(double points);
    double verticalLineScroll() const { return m_verticalLineScroll; }
    void setVerticalLineScroll(double points) { m_verticalLineScroll = points; }
    double horizontalLineScroll() const { return m_horizontalLineScroll; }
    void setHorizontalLineScroll(double points) { m_horizontalLineScroll = points; }
    bool usesPredominantAxisScrolling() const { return m_predominantAxis; }
    void setUsesPredominantAxisScrolling(bool on) { m_predominantAxis = on; }
    ScrollElasticity horizontalScrollElasticity() const { return m_horizontalElasticity; }
    void setHorizontalScrollElasticity(ScrollElasticity e) { m_horizontalElasticity = e; }
    ScrollElasticity verticalScrollElasticity() const { return m_verticalElasticity; }
    void setVerticalScrollElasticity(ScrollElasticity e) { m_verticalElasticity = e; }

    bool allowsMagnification() const { return m_allowsMagnification; }
    void setAllowsMagnification(bool allows) { m_allowsMagnification = allows; }
    double magnification() const { return 1; }

    // Background (drawn by the clip view) and border.
    bool drawsBackground() const { return m_contentView->drawsBackground(); }
    void setDrawsBackground(bool draws) { m_contentView->setDrawsBackground(draws); }
    Color backgroundColor() const { return m_contentView->backgroundColor(); }
    void setBackgroundColor(Color color) { m_contentView->setBackgroundColor(color); }
    BorderType borderType() const { return m_borderType; }
    void setBorderType(BorderType type);

    // Lays out the clip view and the scrollers for the current size and document.
    virtual void tile();
    // Brings the scrollers in line with the clip view's position.
    virtual void reflectScrolledClipView(ClipView& clipView);
    // Scrolls the document to a point of its coordinates (the visible rectangle's origin).
    void scrollToPoint(Point point);
    // A scroller moved by the user: scroll to match it.
    void scrollerDidMove(Scroller& scroller);

    void setFrameSize(const Size& size) override;
    void viewWillMoveToSuperview(const std::shared_ptr<View>& superview) override;
    void layout() override;
    void scrollWheel(const Event& event) override;
    void draw(const Rect& dirtyRect) override;

private:
    void initialize(std::shared_ptr<ClipView> clipView);
    // Puts the clip view in the tree; views gain subviews only once they are shared, after construction.
    void attach() const;
    double borderWidth() const;
    // Whether the scrollers lie over the content and hide while it is idle.
    bool overlaysScrollers() const { return m_autohides && m_scrollerStyle == ScrollerStyle::overlay; }
    void tileOverlay(const Rect& inner, double breadth, Size documentSize);

    std::shared_ptr<ClipView> m_contentView;
    mutable bool m_attached = false;
    std::shared_ptr<Scroller> m_vertical;
    std::shared_ptr<Scroller> m_horizontal;
    bool m_hasVertical = false;
    bool m_hasHorizontal = false;
    bool m_autohides = false;
    bool m_predominantAxis = false;
    bool m_allowsMagnification = false;
    double m_verticalLineScroll = 10;
    double m_horizontalLineScroll = 10;
    ScrollElasticity m_horizontalElasticity = ScrollElasticity::automatic;
    ScrollElasticity m_verticalElasticity = ScrollElasticity::automatic;
    BorderType m_borderType = BorderType::noBorder;
    bool m_tiling = false;
    ScrollerStyle m_scrollerStyle = ScrollerStyle::overlay;
    // Overlay scrollers: shown since the last scroll; each flash counts up so that only the last
    // one's timer hides them.
    bool m_overlayShown = false;
    unsigned m_flashGeneration = 0;
};

} // namespace platform
