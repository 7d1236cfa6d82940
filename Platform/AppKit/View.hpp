#pragma once

#include "Platform/AppKit/Cursor.hpp"
#include "Platform/AppKit/LayoutConstraint.hpp"
#include "Platform/AppKit/Responder.hpp"
#include "Platform/AppKit/TrackingArea.hpp"
#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Graphics/Layer.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Appearance;
class BitmapImageRep;
class Coder;
class ScrollView;
class GraphicsContext;
class Menu;
class Window;

// How a view's frame follows its superview's size when it translates its autoresizing mask.
struct AutoresizingMask {
    unsigned rawValue = 0;

    static constexpr unsigned none = 0;
    static constexpr unsigned minXMargin = 1;
    static constexpr unsigned width = 2;
    static constexpr unsigned maxXMargin = 4;
    static constexpr unsigned minYMargin = 8;
    static constexpr unsigned height = 16;
    static constexpr unsigned maxYMargin = 32;

    bool contains(unsigned bits) const { return (rawValue & bits) == bits; }
    bool operator==(const AutoresizingMask&) const = default;
};

// Where a subview goes relative to a sibling.
enum class WindowOrderingMode { below = -1, out = 0, above = 1 };

// The focus ring a view draws when it is first responder.
enum class FocusRingType { default_ = 0, none = 1, exterior = 2 };

// A rectangle of the window's content with its own coordinate system: a frame in its superview's
// coordinates, bounds in its own (double-precision points, y up unless isFlipped), subviews drawn
// above it in order, and a backing layer that holds the drawing. Views own their subviews; a subview
// holds its superview weakly. Main thread only.
//
// Subclasses override the hooks in the platform's manner; they are made with std::make_shared (the
// constructors run no virtual code, so a decoding constructor can share the same initialisation).
class View : public Responder {
public:
    View();
    explicit View(const Rect& frame);
    // Decoding constructor for interface files: frame, autoresizing and the view's own properties.
    explicit View(const Coder& coder);
    ~View() override;

    std::string className() const override { return "View"; }

    // Geometry.
    Rect frame() const { return m_frame; }
    // Sets origin and size through setFrameOrigin and setFrameSize, so their overrides see every request.
    virtual void setFrame(const Rect& frame);
    // Runs on every request, whether or not the origin changes.
    virtual void setFrameOrigin(const Point& origin);
    // Runs on every request, whether or not the size changes; the bounds size follows.
    virtual void setFrameSize(const Size& size);
    // While on, every change of the frame posts frameDidChangeNotification (object: the view) to the
    // default notification centre.
    static constexpr const char* frameDidChangeNotification = "NSViewFrameDidChangeNotification";
    bool postsFrameChangedNotifications() const { return m_postsFrameChangedNotifications; }
    void setPostsFrameChangedNotifications(bool posts) { m_postsFrameChangedNotifications = posts; }
    Rect bounds() const { return m_bounds; }
    virtual void setBounds(const Rect& bounds);
    void setBoundsOrigin(const Point& origin);
    void setBoundsSize(const Size& size);
    // Whether y grows downwards from the top left (false: upwards from the bottom left).
    virtual bool isFlipped() const { return false; }
    // The part of the bounds not clipped by ancestors.
    Rect visibleRect() const;
    Point frameCenterRotation() const { return {}; }

    // Conversion between this view's coordinates and another view's in the same window; a null view
    // means the window's base coordinates (the content view's superview coordinates).
    Point convertPointFromView(Point point, const View* view) const;
    Point convertPointToView(Point point, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Size convertSizeToView(Size size, const View* view) const;

    // Tree.
    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    void addSubview(const std::shared_ptr<View>& view);
    void addSubview(const std::shared_ptr<View>& view, WindowOrderingMode place, const View* relativeTo);
    void removeFromSuperview();
    void replaceSubview(const std::shared_ptr<View>& old, const std::shared_ptr<View>& replacement);
    void setSubviews(std::vector<std::shared_ptr<View>> views);
    bool isDescendantOf(const View* view) const;
    std::shared_ptr<View> ancestorSharedWith(const View* view) const;
    // The window the view is in, through its ancestors.
    std::shared_ptr<Window> window() const { return m_window.lock(); }
    // The nearest ancestor that is a scroll view.
    std::shared_ptr<ScrollView> enclosingScrollView() const;

    // Life cycle hooks. The defaults do nothing.
    virtual void viewWillMoveToWindow(const std::shared_ptr<Window>& window);
    virtual void viewDidMoveToWindow();
    virtual void viewWillMoveToSuperview(const std::shared_ptr<View>& superview);
    virtual void viewDidMoveToSuperview();
    virtual void didAddSubview(const std::shared_ptr<View>& subview);
    virtual void willRemoveSubview(const std::shared_ptr<View>& subview);
    // Asked by a clip view when the part of this view it shows changed (`rect`, in this view's
    // coordinates): the place to make content that only the shown part needs. The default does nothing.
    virtual void prepareContentInRect(const Rect& rect);
    // Runs when a subview's frame or bounds changed; the default does nothing.
    virtual void didChangeSubviewGeometry(View& subview);
    // Runs once an interface file has connected everything it made.
    virtual void awakeFromNib();
    // Asked of the first responder before its window is drawn: a native editor it hosts over its
    // place follows that place (an ancestor scrolled or moved). The default hosts none.
    virtual void placeHostedEditor() { }
    // Runs for every view of a window when the window has made its surface (it is shown the first
    // time): a view that hosts a native editor makes it now. The default hosts none.
    virtual void windowSurfaceDidAppear() { }

    // Visibility.
    bool isHidden() const { return m_hidden; }
    virtual void setHidden(bool hidden);
    bool isHiddenOrHasHiddenAncestor() const;
    // Opacity of the view and everything in it, drawn as one (the layer's opacity).
    double alphaValue() const { return m_alphaValue; }
    virtual void setAlphaValue(double alpha);

    // Layer. Every view here has a backing layer; `wantsLayer` records what the code asked for.
    bool wantsLayer() const { return m_wantsLayer; }
    virtual void setWantsLayer(bool wants);
    const std::shared_ptr<Layer>& layer() const { return m_layer; }
    // Replaces the backing layer (a custom layer class); subview layers move over.
    void setLayer(std::shared_ptr<Layer> layer);

    // Drawing. `draw` draws the view's contents into its layer whenever the window is drawn; a view
    // that answers `wantsUpdateLayer` sets its layer's properties in `updateLayer` instead.
    virtual void draw(const Rect& dirtyRect);
    virtual bool wantsUpdateLayer() const { return false; }
    virtual void updateLayer();
    bool needsDisplay() const { return m_needsDisplay; }
    void setNeedsDisplay(bool needs);
    void setNeedsDisplayInRect(const Rect& rect);
    // Redraws now when needed (this view and its subviews).
    void displayIfNeeded();
    void display();

    // Layout. The window's layout pass solves the constraints, then calls `layout` on every view that
    // needs layout, from the top down.
    bool needsLayout() const { return m_needsLayout; }
    void setNeedsLayout(bool needs);
    virtual void layout();
    void layoutSubtreeIfNeeded();
    bool needsUpdateConstraints() const { return m_needsUpdateConstraints; }
    void setNeedsUpdateConstraints(bool needs) { m_needsUpdateConstraints = needs; }
    virtual void updateConstraints() { m_needsUpdateConstraints = false; }

    // Autoresizing (views that translate their mask into constraints).
    bool translatesAutoresizingMaskIntoConstraints() const { return m_translatesMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
    AutoresizingMask autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(AutoresizingMask mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }
    virtual void resizeSubviewsWithOldSize(Size oldSize);
    virtual void resizeWithOldSuperviewSize(Size oldSize);

    // Constraints held by this view (activated constraints live on the nearest common ancestor).
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return m_constraints; }
    void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    // Anchors for making constraints.
    LayoutXAxisAnchor leadingAnchor();
    LayoutXAxisAnchor trailingAnchor();
    LayoutXAxisAnchor leftAnchor();
    LayoutXAxisAnchor rightAnchor();
    LayoutXAxisAnchor centerXAnchor();
    LayoutYAxisAnchor topAnchor();
    LayoutYAxisAnchor bottomAnchor();
    LayoutYAxisAnchor centerYAnchor();
    LayoutDimension widthAnchor();
    LayoutDimension heightAnchor();

    // Hit testing. `point` is in the superview's coordinates; answers the deepest visible view there.
    virtual std::shared_ptr<View> hitTest(Point point);
    // Whether `point` lies in `rect` as the platform counts it in this view's coordinate system.
    bool mouseInRect(Point point, const Rect& rect) const;
    // Not consulted: a click that activates a window is also a click in it here (the X11 convention).
    virtual bool acceptsFirstMouse(const Event* event) const;
    // Whether `responder`, a view within this one, may become first responder by the mouse-down
    // `event`. The default asks the superview and agrees at the top; a table refuses the labels of
    // its rows until their row is selected, so the click selects the row.
    virtual bool validateProposedFirstResponder(const Responder& responder, const Event* event) const;
    // Whether a mouse-down on the view may drag the window (windows moved by their background).
    virtual bool mouseDownCanMoveWindow() const;

    // Key equivalents: the view's own answer, then each subview's.
    bool performKeyEquivalent(const Event& event) override;

    // Tracking areas.
    const std::vector<std::shared_ptr<TrackingArea>>& trackingAreas() const { return m_trackingAreas; }
    void addTrackingArea(const std::shared_ptr<TrackingArea>& area);
    void removeTrackingArea(const std::shared_ptr<TrackingArea>& area);
    // Runs when the view's geometry or window changes; subclasses replace their areas here.
    virtual void updateTrackingAreas();

    // Tooltip text shown while the mouse rests on the view; empty for none.
    // The view's context menu, for its owner to show; none by default.
    const std::shared_ptr<Menu>& menu() const { return m_menu; }
    virtual void setMenu(std::shared_ptr<Menu> menu) { m_menu = std::move(menu); }
    const std::string& toolTip() const { return m_toolTip; }
    // A tooltip on screen for this view shows the new text at once.
    void setToolTip(std::string toolTip);

    // Cursor rectangles (in the view's coordinates), rebuilt through resetCursorRects.
    struct CursorRect {
        Rect rect;
        std::shared_ptr<Cursor> cursor;
    };
    const std::vector<CursorRect>& cursorRects() const { return m_cursorRects; }
    void addCursorRect(const Rect& rect, const std::shared_ptr<Cursor>& cursor);
    void removeCursorRect(const Rect& rect, const std::shared_ptr<Cursor>& cursor);
    void discardCursorRects();
    virtual void resetCursorRects();

    // Pasteboard types the view accepts as a drop target.
    const std::vector<std::string>& registeredDraggedTypes() const { return m_draggedTypes; }
    void registerForDraggedTypes(const std::vector<std::string>& types);
    void unregisterDraggedTypes() { m_draggedTypes.clear(); }

    // Appearance: the view's own, else its superview's, else the window's.
    const std::shared_ptr<Appearance>& appearance() const { return m_appearance; }
    void setAppearance(std::shared_ptr<Appearance> appearance);
    std::shared_ptr<Appearance> effectiveAppearance() const;
    // Redraws the views of this subtree that were drawn with another look than the one they have now
    // (a view moved into a dark window, a window or ancestor given another appearance, the
    // application's or the system's look changed), and tells each view whose look changed.
    void effectiveAppearanceMayHaveChanged();
    // The view's effective appearance is another than when it was last told (or it was never told):
    // where a view keeps colours resolved from it outside its drawing (a native editor's), it takes
    // them again here.
    virtual void viewDidChangeEffectiveAppearance() { }

    // The key-view loop that Tab walks (see Window). The view after this one, where set; setting it
    // makes this view that view's previous key view. Both held weakly.
    std::shared_ptr<View> nextKeyView() const { return m_nextKeyView.lock(); }
    void setNextKeyView(const std::shared_ptr<View>& view);
    std::shared_ptr<View> previousKeyView() const { return m_previousKeyView.lock(); }
    // Whether Tab may stop at the view: it takes the keyboard (acceptsKeyboardFocus) and is shown in a
    // window.
    virtual bool canBecomeKeyView() const;
    // Whether a left click gives the view the keyboard: a view that accepts first responder, and a
    // control whose value the keyboard steps (a slider), so that the arrows then move what was clicked.
    // A button acts on its click and leaves the keyboard where it was, as a tool button does.
    virtual bool takesKeyboardOnClick() const { return acceptsFirstResponder(); }
    // The first view along the next (previous) key views that can become key view; where this view
    // has no next (previous) key view set, the one after (before) it in its window's loop by place.
    // Nothing when there is none but this view.
    std::shared_ptr<View> nextValidKeyView() const;
    std::shared_ptr<View> previousValidKeyView() const;

    FocusRingType focusRingType() const { return m_focusRingType; }
    void setFocusRingType(FocusRingType type) { m_focusRingType = type; }
    // What the window's focus ring goes round, in the view's coordinates: its bounds, unless the keys
    // work on a part of it (a split view's divider).
    virtual Rect focusRingMaskBounds() const { return bounds(); }
    // The part the ring goes round moved: the window's ring, if it is this view's, follows at once.
    void noteFocusRingMaskChanged();
    // The view the ring goes round while this one has the keyboard, its ring type deciding whether one
    // shows: the view itself, or the control it is a part of (the text of a number field with arrows).
    virtual std::shared_ptr<View> focusRingTarget() const;
    // Whether the ring shows however the view came to have the keyboard (a click, the program), not
    // only by Tab: for a view whose own look shows nothing of the keyboard.
    virtual bool alwaysShowsFocusRing() const { return false; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    // The first view in this subtree (this view included) with the tag.
    std::shared_ptr<View> viewWithTag(int tag);

    // Rendering to a bitmap: the view (with its subviews and layers) drawn at the window's backing
    // scale (1 without a window).
    std::shared_ptr<BitmapImageRep> bitmapImageRepForCachingDisplayInRect(const Rect& rect) const;
    void cacheDisplayInRect(const Rect& rect, BitmapImageRep& bitmap);

    // Draws the view's own contents into its layer's context (flipped like the view): sets the
    // context current and calls `draw` with the bounds.
    virtual void drawLayerContents(GraphicsContext& context);

    // Moves the view and its subtree into a window (or out, with nullptr), with the life-cycle hooks.
    // The window calls it for its content view; the tree calls it for added and removed subviews.
    void moveToWindow(const std::shared_ptr<Window>& window);
    // Brings the layers of the subtree up to date with the views (geometry, flipping, updateLayer).
    void prepareLayersForDisplay();

    // Point conversion one step: between this view's coordinates and its superview's (the window's
    // base coordinates for a view without a superview).
    Point convertToSuperview(Point point) const;
    Point convertFromSuperview(Point point) const;

protected:
    // Pushes frame, bounds and flipping to the layer.
    void updateLayerGeometry();

private:
    friend class Window;

    void commonInit(const Rect& frame);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void removeConstraintsReferencingSubtree(const View* subtree);
    void setWindowForTree(const std::shared_ptr<Window>& window);
    void notifyWindowWillMove(const std::shared_ptr<Window>& window);
    void notifyWindowDidMove();
    void geometryChanged();
    void postFrameDidChange();
    std::shared_ptr<View> selfView() { return std::static_pointer_cast<View>(shared_from_this()); }

    std::shared_ptr<LayerDelegate> m_layerDelegate;
    Rect m_frame;
    Rect m_bounds;
    std::weak_ptr<View> m_superview;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::weak_ptr<Window> m_window;
    std::shared_ptr<Layer> m_layer;
    bool m_wantsLayer = false;
    bool m_hidden = false;
    double m_alphaValue = 1;
    bool m_needsDisplay = true;
    bool m_needsLayout = false;
    bool m_needsUpdateConstraints = false;
    bool m_translatesMask = true;
    AutoresizingMask m_autoresizingMask;
    bool m_autoresizesSubviews = true;
    bool m_postsFrameChangedNotifications = false;
    std::vector<std::shared_ptr<LayoutConstraint>> m_constraints;
    std::vector<std::shared_ptr<TrackingArea>> m_trackingAreas;
    std::string m_toolTip;
    std::shared_ptr<Menu> m_menu;
    std::vector<CursorRect> m_cursorRects;
    std::vector<std::string> m_draggedTypes;
    std::shared_ptr<Appearance> m_appearance;
    // The look the view last drew with; nothing before its first drawing.
    std::weak_ptr<Appearance> m_drawnAppearance;
    // The look viewDidChangeEffectiveAppearance last told of.
    std::weak_ptr<Appearance> m_toldAppearance;
    FocusRingType m_focusRingType = FocusRingType::default_;
    std::weak_ptr<View> m_nextKeyView;
    std::weak_ptr<View> m_previousKeyView;
    int m_tag = 0;
    std::string m_identifier;
};

} // namespace platform
