#pragma once

#include "Platform/AppKit/Responder.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Qt/AppKit/FocusReason.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace qt {
    class WindowSurface;
}

class Appearance;
class BitmapImageRep;
class Layer;
class Screen;
class Toolbar;
class View;
class ViewController;
class Window;
class WindowController;
class WindowSurfaceBridge;
class TimedTransition;

// The answer of a modal loop or a sheet: the platform's values.
struct ModalResponse {
    long rawValue = 0;

    static const ModalResponse OK;
    static const ModalResponse cancel;
    static const ModalResponse stop;
    static const ModalResponse abort;
    static const ModalResponse continue_;

    constexpr bool operator==(const ModalResponse&) const = default;
};

inline constexpr ModalResponse ModalResponse::OK { 1 };
inline constexpr ModalResponse ModalResponse::cancel { 0 };
inline constexpr ModalResponse ModalResponse::stop { -1000 };
inline constexpr ModalResponse ModalResponse::abort { -1001 };
inline constexpr ModalResponse ModalResponse::continue_ { -1002 };

// The window's decorations and behaviour, with the platform's bit values.
struct StyleMask {
    std::uint64_t rawValue = 0;

    static constexpr std::uint64_t borderless = 0;
    static constexpr std::uint64_t titled = 1 << 0;
    static constexpr std::uint64_t closable = 1 << 1;
    static constexpr std::uint64_t miniaturizable = 1 << 2;
    static constexpr std::uint64_t resizable = 1 << 3;
    static constexpr std::uint64_t utilityWindow = 1 << 4;
    static constexpr std::uint64_t docModalWindow = 1 << 6;
    static constexpr std::uint64_t nonactivatingPanel = 1 << 7;
    static constexpr std::uint64_t unifiedTitleAndToolbar = 1 << 12;
    static constexpr std::uint64_t hudWindow = 1 << 13;
    static constexpr std::uint64_t fullScreen = 1 << 14;
    static constexpr std::uint64_t fullSizeContentView = 1 << 15;

    bool contains(std::uint64_t bits) const { return (rawValue & bits) == bits; }
    bool operator==(const StyleMask&) const = default;
};

// How a window keeps its drawing, with the platform's raw values. Every window here is drawn by its
// surface into a buffer; the value is kept for callers.
enum class BackingStoreType { retained = 0, nonretained = 1, buffered = 2 };

// Window levels (stacking bands), with the platform's values.
enum class WindowLevel : int {
    normal = 0,
    floating = 3,
    submenu = 3,
    tornOffMenu = 3,
    modalPanel = 8,
    mainMenu = 24,
    statusBar = 25,
    popUpMenu = 101,
    screenSaver = 1000,
};

// Optional notifications of a window to an object of the program. Held weakly.
class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    virtual bool windowShouldClose(Window&) { return true; }
    virtual void windowWillClose(Window&) { }
    virtual void windowDidBecomeKey(Window&) { }
    virtual void windowDidResignKey(Window&) { }
    virtual void windowDidBecomeMain(Window&) { }
    virtual void windowDidResignMain(Window&) { }
    virtual void windowDidResize(Window&) { }
    virtual void windowDidMove(Window&) { }
    virtual void windowWillBeginSheet(Window&) { }
    virtual void windowDidEndSheet(Window&) { }
    // Told to the sheet's own delegate once its parent has ended it, with the code it ended with.
    virtual void windowDidEndAsSheet(Window&, ModalResponse) { }
    // The undo manager the window should use; nothing leaves the window its own.
    virtual std::shared_ptr<UndoManager> windowWillReturnUndoManager(Window&) { return nullptr; }
};

// The notifications a window posts to NotificationCenter::defaultCenter() (object: the window).
namespace WindowNotification {
    inline constexpr const char* didBecomeKey = "NSWindowDidBecomeKeyNotification";
    inline constexpr const char* didResignKey = "NSWindowDidResignKeyNotification";
    inline constexpr const char* didBecomeMain = "NSWindowDidBecomeMainNotification";
    inline constexpr const char* didResignMain = "NSWindowDidResignMainNotification";
    inline constexpr const char* willClose = "NSWindowWillCloseNotification";
    inline constexpr const char* didResize = "NSWindowDidResizeNotification";
    inline constexpr const char* didMove = "NSWindowDidMoveNotification";
} // namespace WindowNotification

// How far a window's focus ring reaches outside the view it goes round, in points: text a control
// sets beside the part its keys work on keeps this far off, so that the ring crosses none of it.
inline constexpr double focusRingOutset = 3;

// A top-level window: a frame on the screen (y up from the primary screen's bottom left), a content
// view drawn through its layer tree by one Qt surface, a first responder and the events the surface
// delivers. Sheets are windows attached to a parent. Main thread only.
class Window : public Responder {
public:
    // A window whose content area is `contentRect` (screen coordinates).
    static std::shared_ptr<Window> make(const Rect& contentRect, StyleMask styleMask);

    Window(const Rect& contentRect, StyleMask styleMask);
    ~Window() override;

    std::string className() const override { return "Window"; }

    // Identity.
    int windowNumber() const { return m_windowNumber; }

    // Frame (the whole window, title bar included) and content.
    Rect frame() const { return m_frame; }
    virtual void setFrame(const Rect& frame, bool display);
    // With `animate`, the frame moves there over `animationResizeTime` on the animation clock, a step
    // per frame of the main run loop; setting the frame otherwise meanwhile ends the move there.
    void setFrame(const Rect& frame, bool display, bool animate);
    // The time an animated change of the frame to `newFrame` takes: 0.2 s for every 150 points the
    // farthest edge travels.
    virtual double animationResizeTime(const Rect& newFrame) const;
    bool isAnimatingFrame() const { return m_frameAnimation != nullptr; }
    void setFrameOrigin(Point origin);
    void setFrameTopLeftPoint(Point point);
    void setContentSize(Size size);
    Rect contentRectForFrameRect(const Rect& frame) const;
    Rect frameRectForContentRect(const Rect& content) const;
    // Height of the title bar the window draws (0 without one, or with a full-size content view).
    double titlebarHeight() const;
    // Whether a window manager frames and raises the windows. Where none does, the title bar a frame
    // leaves room for is drawn by no one, and the window made key is raised by this program.
    static bool windowManagerRuns();
    // Height of the shown toolbar's strip beneath the title bar (0 without one); the window's view
    // tree draws it, above the content view.
    double toolbarHeight() const;
    void center();
    // How far a window not yet shown must move (screen coordinates) so that its top left does not meet
    // that of a shown window of this program, which it would lie over: right and down by cascadeOffset
    // for each one it meets, as window managers cascade. A second copy of the program counts too: it
    // runs in a process of its own. `extent` is the frame with whatever moves with the window; when it
    // would leave `area`, the cascade starts again at the top left of `area`.
    Point cascadeOffsetFromProgramWindows(const Rect& extent, const Rect& area) const;
    static constexpr double cascadeOffset = 24;
    Size minSize() const { return m_minSize; }
    void setMinSize(Size size) { m_minSize = size; }
    Size maxSize() const { return m_maxSize; }
    void setMaxSize(Size size) { m_maxSize = size; }

    // Content.
    std::shared_ptr<View> contentView() const { return m_contentView; }
    virtual void setContentView(const std::shared_ptr<View>& view);
    std::shared_ptr<ViewController> contentViewController() const
    {
        return m_contentViewController ? m_contentViewController : m_unownedContentViewController.lock();
    }
    // Shows the controller's view as content and sizes the window to it.
    virtual void setContentViewController(const std::shared_ptr<ViewController>& controller);
    // The same for a controller that owns this window itself (through its window controller): the
    // window holds it weakly, or the two would keep each other alive.
    void setUnownedContentViewController(const std::shared_ptr<ViewController>& controller);

    // The toolbar in the title area. Setting or hiding one keeps the content's size: the frame grows
    // or shrinks by the toolbar's height.
    const std::shared_ptr<Toolbar>& toolbar() const { return m_toolbar; }
    void setToolbar(std::shared_ptr<Toolbar> toolbar);

    // Look.
    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    bool titlebarAppearsTransparent() const { return m_titlebarTransparent; }
    // Whether the window manager draws the window's frame (its title bar and the edges it is resized
    // by): not for a sheet, a window without a title bar or one whose title bar is transparent.
    bool hasSystemFrame() const
    {
        return !isSheet() && m_styleMask.contains(StyleMask::titled) && !m_titlebarTransparent;
    }
    void setTitlebarAppearsTransparent(bool transparent);
    bool titleVisibility() const { return m_titleVisible; }
    void setTitleVisibility(bool visible) { m_titleVisible = visible; }
    std::optional<Color> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<Color> color);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    bool hasShadow() const { return m_hasShadow; }
    void setHasShadow(bool shadow) { m_hasShadow = shadow; }
    const std::shared_ptr<Appearance>& appearance() const { return m_appearance; }
    void setAppearance(std::shared_ptr<Appearance> appearance);
    // The window's own appearance, else (for a sheet) its parent's, else the application's.
    std::shared_ptr<Appearance> effectiveAppearance() const;
    // Whether the window is drawing the picture its surface shows now, under the native editors
    // hosted over its views, which show their text themselves there; other pictures of the window or
    // its views have no editors in them.
    bool isDrawingSurface() const { return m_drawingSurface; }
    WindowLevel level() const { return m_level; }
    void setLevel(WindowLevel level);
    StyleMask styleMask() const { return m_styleMask; }
    void setStyleMask(StyleMask mask);
    // Whether the user may resize the window; subclasses may answer from a flag of their own.
    virtual bool isResizable() const { return m_styleMask.contains(StyleMask::resizable); }
    // Whether the window may be dragged at all (by its title bar or background).
    bool isMovable() const { return m_movable; }
    void setMovable(bool movable) { m_movable = movable; }
    bool isMovableByWindowBackground() const { return m_movableByBackground; }
    void setMovableByWindowBackground(bool movable) { m_movableByBackground = movable; }
    bool ignoresMouseEvents() const { return m_ignoresMouseEvents; }
    void setIgnoresMouseEvents(bool ignores) { m_ignoresMouseEvents = ignores; }
    bool acceptsMouseMovedEvents() const { return m_acceptsMouseMoved; }
    void setAcceptsMouseMovedEvents(bool accepts) { m_acceptsMouseMoved = accepts; }

    // Pixels per point of the window's screen (settable for offscreen drawing and tests).
    double backingScaleFactor() const;
    void setBackingScaleFactor(double scale);
    std::shared_ptr<Screen> screen() const;

    // Ordering and key and main status.
    bool isVisible() const { return m_visible; }
    virtual void orderFront();
    virtual void orderOut();
    void makeKeyAndOrderFront();
    void makeKeyWindow();
    void makeMainWindow();
    bool isKeyWindow() const;
    bool isMainWindow() const;
    virtual bool canBecomeKeyWindow() const;
    virtual bool canBecomeMainWindow() const;
    // Hooks run when the window gains or loses key or main status.
    virtual void becomeKeyWindow();
    virtual void resignKeyWindow();
    virtual void becomeMainWindow();
    virtual void resignMainWindow();
    // Closes the window: tells the delegate and observers, orders it out and detaches its sheets.
    virtual void close();
    // Closes as the close button would: asks the delegate first.
    void performClose();
    // Whether the window is shown as an application-modal panel now.
    bool isModalPanel() const { return m_modalPanel; }
    // Made modal for the application, the window belongs to `owner` (the window the person worked in,
    // if any) from then on: the window system is told it is a dialog kept above that window.
    void setModalPanel(bool modal, const std::shared_ptr<Window>& owner = nullptr);
    // Whether the window has been modal for the application: the window system then has it as a dialog.
    bool isTypedAsDialog() const { return m_typedAsDialog; }
    // Places the window centred over another, within the visible part of that window's screen.
    void centerOver(const Window& other);

    // First responder: where the window's keyboard goes. The window is the one owner of keyboard
    // focus: the native editors hosted over its views follow the first responder, and report the
    // toolkit's focus changes here (nativeFocusChanged). The first responder stays while the window
    // is not key, and its editor takes the keyboard back when the window becomes key again.
    std::shared_ptr<Responder> firstResponder() const { return m_firstResponder.lock(); }
    // Makes `responder` (nullptr: the window) first responder when the current one resigns and the
    // new one accepts and becomes; answers whether it did.
    virtual bool makeFirstResponder(const std::shared_ptr<Responder>& responder);
    // The view that took the keyboard by Tab or Shift-Tab and shows it with a focus ring around it;
    // nullptr once the keyboard moved on in another way (a click, the program).
    std::shared_ptr<View> focusRingView() const { return m_focusRingView.lock(); }
    // Whether the keyboard is in this window now, and so its ring shows: the key window, unless a
    // window of its own that never becomes key (a popover) holds the keyboard for it; or such a
    // window while its surface has the keyboard. One ring shows at a time, as one window has keys.
    bool holdsKeyboard() const;
    // The view made first responder when the window first becomes key without one, and where Tab
    // starts while the window itself is first responder.
    std::shared_ptr<View> initialFirstResponder() const { return m_initialFirstResponder.lock(); }
    void setInitialFirstResponder(const std::shared_ptr<View>& view) { m_initialFirstResponder = view; }

    // The toolkit moved its keyboard to (`focused`) or from the native editor over `view`, for
    // `reason`. The first responder follows the user's moves within the window (a click on the
    // editor, another native widget taking the keyboard). It stays through the toolkit's own
    // changes: the window's activation (the window keeps its first responder meanwhile), a popup
    // taking the keyboard for a moment, and the echo of a move the window's views make themselves
    // (see NativeFocusUpdate).
    void nativeFocusChanged(View& view, bool focused, qt::FocusReason reason);

    // Held while the window or its views move the toolkit's keyboard themselves (an editor shown,
    // focused or hidden): the focus changes the toolkit reports meanwhile are that move's echo, not
    // the user's, and move no first responder. Does nothing without a window.
    class NativeFocusUpdate {
    public:
        explicit NativeFocusUpdate(const std::shared_ptr<Window>& window);
        ~NativeFocusUpdate();
        NativeFocusUpdate(const NativeFocusUpdate&) = delete;
        NativeFocusUpdate& operator=(const NativeFocusUpdate&) = delete;

    private:
        std::shared_ptr<Window> m_window;
    };

    // The key-view loop, walked by Tab and Shift-Tab. A view whose next key view is set follows
    // those links (View::setNextKeyView); elsewhere the loop runs through the window's views that can
    // become key view by their place: rows from the top, left to right within a row.
    // Makes the key view after (before) the first responder first responder; from the window itself,
    // the initial first responder, else the first (last) view of the loop.
    void selectNextKeyView();
    void selectPreviousKeyView();
    // Makes the key view after (before) `view` first responder; answers whether there was one.
    bool selectKeyViewFollowingView(const View& view);
    bool selectKeyViewPrecedingView(const View& view);
    // Makes the view first responder as Tab does, with a focus ring: for keys that move the keyboard
    // as Tab does (a list's arrows), or a control handing it to the one that takes its place.
    bool selectKeyViewByKeyboard(const std::shared_ptr<View>& view);
    // The views that can become key view, in the order of their places as the loop visits them where
    // no view sets its next key view.
    std::vector<std::shared_ptr<View>> keyViewLoop() const;

    // Events.
    // Dispatches an event of this window: mouse events to the view under the mouse (drags and
    // mouse-ups to the view that took the mouse-down), key-downs first as key equivalents through the
    // view tree, then to the first responder.
    virtual void sendEvent(const std::shared_ptr<Event>& event);
    // Offers a key-down to the content view tree as a key equivalent.
    bool performKeyEquivalent(const Event& event) override;
    // Lets the user drag the window with the mouse from a mouse-down.
    virtual void performWindowDrag(const Event& event);
    // A resizable window without the window manager's frame (hasSystemFrame) has nothing of the
    // window manager's to resize it by: a press this close to its edges resizes it instead.
    static constexpr double resizeMargin = 5;
    // A drag that the window system ran took the rest of the press, its release too: the view that had
    // the mouse-down hears nothing more of it, not even the moves queued before the drag began.
    void endMouseDownTracking() { m_mouseDownView.reset(); }
    // Whether a view of the window had a press whose release has not come yet.
    bool holdsPress() const { return !m_mouseDownView.expired(); }
    // The mouse location in the window's base coordinates, as the last event said.
    Point mouseLocationOutsideOfEventStream() const { return m_lastMouseLocation; }

    // Coordinates.
    Point convertPointToScreen(Point point) const;
    Point convertPointFromScreen(Point point) const;
    Rect convertRectToScreen(const Rect& rect) const;
    Rect convertRectFromScreen(const Rect& rect) const;

    // Layout and display.
    void setNeedsLayout();
    // Solves the content view tree's constraints and runs `layout` where needed.
    void layoutIfNeeded();
    // Lays out and solves the constraints of a view tree outside a window.
    static void layoutTree(View& root);
    bool viewsNeedDisplay() const { return m_viewsNeedDisplay; }
    void setViewsNeedDisplay(bool needs);
    void displayIfNeeded();
    void display();
    // Displays and puts the result on the screen before returning, for a caller that is about to keep
    // the main thread busy (where display only asks for a repaint).
    void displayNow();
    // The window's content as a person would see it: background and view tree at the backing scale.
    std::shared_ptr<BitmapImageRep> renderContent();
    // The window's content as the screen shows it now, read back from the window system; nothing
    // where no screen keeps it (the offscreen platform) or the window is not shown.
    std::shared_ptr<BitmapImageRep> grabContentFromScreen();

    // Tooltips: a view tells its window when its tooltip changed, so that the tooltip on screen
    // shows the new text without the pointer moving.
    void toolTipDidChange(const View& view);
    // How long the pointer rests on a view before its tooltip shows, in seconds: long enough that a
    // pointer passing over the controls leaves no tips behind, as the toolkits of this desktop wait.
    static constexpr double toolTipDelay = 0.6;
    // The subtype of the appKitDefined events that tell of a key typed (data1 0) or a press (data1 1, at
    // the event's location) in a toolkit editor the window hosts: the tooltip goes as for the window's own.
    static constexpr short hostedInputSubtype = 1;

    // Cursor rectangles.
    bool areCursorRectsEnabled() const { return m_cursorRectsEnabled; }
    void enableCursorRects() { m_cursorRectsEnabled = true; }
    void disableCursorRects() { m_cursorRectsEnabled = false; }
    void invalidateCursorRectsForView(View& view);
    void resetCursorRects();

    // Frame autosave through the standard user defaults ("NSWindow Frame <name>").
    const std::string& frameAutosaveName() const { return m_frameAutosaveName; }
    // Sets the name and restores a frame saved under it; false for an empty name.
    bool setFrameAutosaveName(const std::string& name);
    void saveFrameUsingName(const std::string& name) const;
    bool setFrameUsingName(const std::string& name);
    static void removeFrameUsingName(const std::string& name);

    // The delegate's undo manager when it gives one, else the window's own, made when first asked.
    std::shared_ptr<UndoManager> undoManager() override;

    // Delegate and controller (both held weakly).
    std::shared_ptr<WindowDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<WindowDelegate>& delegate) { m_delegate = delegate; }
    std::shared_ptr<WindowController> windowController() const { return m_windowController.lock(); }
    void setWindowController(const std::shared_ptr<WindowController>& controller);

    // Child windows move with their parent and stay above it.
    const std::vector<std::shared_ptr<Window>>& childWindows() const { return m_childWindows; }
    void addChildWindow(const std::shared_ptr<Window>& child, int ordered = 1);
    void removeChildWindow(const std::shared_ptr<Window>& child);
    std::shared_ptr<Window> parentWindow() const { return m_parentWindow.lock(); }

    // Sheets: a window-modal child placed at the top centre of the window's content. A second sheet
    // waits until the first ends. The completion runs once, with the code endSheet gives. A window
    // begun as a sheet while it is one already (shown or waiting, here or on another window) is
    // ended there with 0 first, so that every caller is answered. A sheet keeps its content size
    // when it is attached and when it ends.
    void beginSheet(const std::shared_ptr<Window>& sheet, std::function<void(ModalResponse)> completion = {});
    void endSheet(const std::shared_ptr<Window>& sheet, ModalResponse returnCode = ModalResponse::stop);
    std::shared_ptr<Window> attachedSheet() const;
    // The sheets begun on the window: the attached one first, then those waiting.
    std::vector<std::shared_ptr<Window>> sheets() const;
    std::shared_ptr<Window> sheetParent() const { return m_sheetParent.lock(); }
    bool isSheet() const { return !m_sheetParent.expired(); }

    // Called by the view tree.
    void viewGeometryDidChange(View& view);
    void viewWillLeaveWindow(View& view);
    // The view is about to hide: where it holds the first responder, the keyboard moves on to the
    // key view that followed it, with the ring where the ring was.
    void viewWillHide(View& view);

    // The Qt surface showing the window (nullptr until first shown).
    qt::WindowSurface* surface() const;

protected:
    // A key-down that no responder before the window took: offered again to the view tree as a key
    // equivalent (default buttons, dialogs' key handlers), then Tab and Shift-Tab (with Ctrl too)
    // select the next and previous key view, and Escape without modifiers becomes "cancelOperation:" along the chain
    // from the first responder; anything else passes on to the window controller, then the application.
    void keyDown(const Event& event) override;
    // Sends "cancelOperation:" to the first responder along the chain that answers it.
    bool sendCancelOperation();
    // Tab or Shift-Tab, alone or with Ctrl (Command), walks the key-view loop; answers whether it was
    // one.
    bool performKeyViewLoopKey(const Event& event);

private:
    friend class Application;
    friend class WindowSurfaceBridge;
    friend class View;
    friend class Toolbar;

    // What the surface bridge (Detail/WindowSurfaceBridge.cpp) reads and writes of the window,
    // besides its public members, drawnRectForFrameRect, exitAllTrackingAreas, the tooltip's
    // dismissToolTip and forgetToolTipView, and selfWindow.
    // The trees the window's picture stacks, each root at its origin in a picture of `size` points:
    // the content view and, where it shows, the toolbar's strip above it; their layers are made
    // ready to draw. No roots without a content view.
    struct DrawnRoots {
        std::vector<std::pair<Layer*, Point>> roots;
        Size size;
    };
    DrawnRoots drawnRoots();
    // The colour under the views: the window's own, else its appearance's.
    Color drawnBackground() const;
    // The picture is drawn; the surface has yet to show it.
    void setDrawnNotShown() { m_viewsNeedDisplay = true; }

    // Asks every window to redraw what changed layers damaged, once per turn of the main loop.
    static void redrawWindowsWhenLayersChange();
    // The surface, made when the window is first shown.
    void ensureSurface();
    void surfaceOptionsChanged();
    void updateSurfaceGeometry();
    // A view of the window asked for layout.
    void viewNeedsLayout(View& view);
    // Shows the first of the sheets waiting on this window.
    void presentSheet();
    // A sheet or modal window just shown while a key is being handled rings where its keys go.
    void showWhereKeysGoWhenOpenedByAKey();
    // The window's frame follows the title bar it gains or loses as a sheet; the content stays.
    void setSheetParent(const std::shared_ptr<Window>& parent);
    // The window's effective appearance may be another now (its own, its sheet parent's, the
    // application's or the system's changed): what was drawn with the old one draws again, and the
    // views and the attached sheet, which follows this window's look, hear of it.
    void effectiveAppearanceMayHaveChanged();
    // The part of the frame the window's view tree draws: the content and the toolbar's strip.
    Rect drawnRectForFrameRect(const Rect& frame) const;
    // The view under a point of the window's base coordinates: the toolbar's, else the content's.
    std::shared_ptr<View> hitTestViews(Point location) const;
    // Keeps the content rectangle after the toolbar's height or visibility changed.
    void toolbarGeometryChanged(const Rect& content);
    void placeToolbarView();
    // The views that can become key view, with `including` too where it is shown, by their places.
    std::vector<std::shared_ptr<View>> keyViewsByPlace(const View* including) const;
    // The key view after (before) `view` in the loop of views' places; `view` itself need not be
    // one. Nothing when the loop holds no other view.
    std::shared_ptr<View> keyViewByPlace(const View& view, bool forward) const;
    // selectNextKeyView (`forward`) or selectPreviousKeyView.
    void selectKeyView(bool forward);
    // The focus ring: shown around a view reached by Tab, kept in place at each display, dropped.
    void showFocusRing(const std::shared_ptr<View>& view);
    void placeFocusRing();
    void hideFocusRing();
    // A sheet's edge: a line round its content above every view (below the focus ring), so that where
    // the sheet begins shows over a parent drawn in the same colour.
    void placeSheetEdge();
    // The keyboard may have moved into or out of this window, its owner or a window of its own: the
    // ring of each shows or hides as holdsKeyboard says.
    void keyboardPlaceChanged();
    qt::Bitmap renderBitmap(double scale);
    void dispatchMouse(const std::shared_ptr<Event>& event);
    void updateTracking(const Event& event, bool dragging);
    void exitAllTrackingAreas(const Event* event);
    void updateCursor(Point location);
    void updateToolTip(Point location);
    // The view whose tooltip explains a point: the innermost view there that has one.
    std::shared_ptr<View> toolTipHolderAt(Point location) const;
    // A press or a typed key puts the tooltip away, shown or still waiting: it stays away until the
    // pointer has left the view it explains, as on this desktop. `location` is where a press came.
    void dismissToolTip(std::optional<Point> location);
    // The pointer left the window: the next view it rests on shows its tooltip afresh, and no tooltip
    // shows here until it moves in again.
    void forgetToolTipView();
    // Shows the tooltip of the view under the pointer at the pointer's last place.
    void showToolTipNow(const View& view);
    // The edges (qt::WindowSurface::ResizeEdge bits) a press at a point resizes the window by; 0 for
    // none.
    unsigned resizeEdgesAt(Point location) const;
    // Resizes the window from a press on its edges until the release.
    void performWindowResize(unsigned edges, const Event& press);
    void setKeyStatus(bool key);
    void setMainStatus(bool main);
    void postNotification(const char* name);
    std::shared_ptr<Window> selfWindow() { return std::static_pointer_cast<Window>(shared_from_this()); }

    int m_windowNumber;
    Rect m_frame;
    Size m_minSize;
    Size m_maxSize { 1e6, 1e6 };
    StyleMask m_styleMask;
    bool m_movable = true;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<ViewController> m_contentViewController;
    std::weak_ptr<ViewController> m_unownedContentViewController;
    std::shared_ptr<Toolbar> m_toolbar;
    std::string m_title;
    bool m_titlebarTransparent = false;
    bool m_titleVisible = true;
    std::optional<Color> m_backgroundColor;
    bool m_opaque = true;
    bool m_hasShadow = true;
    std::shared_ptr<Appearance> m_appearance;
    WindowLevel m_level = WindowLevel::normal;
    bool m_movableByBackground = false;
    bool m_ignoresMouseEvents = false;
    bool m_acceptsMouseMoved = false;
    std::optional<double> m_backingScaleFactor;
    bool m_visible = false;
    bool m_modalPanel = false;
    bool m_typedAsDialog = false;
    std::weak_ptr<Window> m_modalOwner;
    std::weak_ptr<Responder> m_firstResponder;
    std::weak_ptr<View> m_initialFirstResponder;
    // How many NativeFocusUpdate scopes are open.
    int m_nativeFocusUpdates = 0;
    std::weak_ptr<View> m_mouseDownView;
    // The ring around the view that took the keyboard by Tab: a layer of its own above that view's.
    std::weak_ptr<View> m_focusRingView;
    std::shared_ptr<Layer> m_focusRing;
    std::shared_ptr<Layer> m_sheetEdge;
    // Whether the window's surface has the window system's keyboard (its activation).
    bool m_surfaceActive = false;
    Point m_lastMouseLocation;
    bool m_needsLayout = true;
    // The view whose request for layout came last, named when layout passes run out.
    std::weak_ptr<View> m_layoutAsker;
    bool m_viewsNeedDisplay = true;
    bool m_cursorRectsEnabled = true;
    bool m_cursorRectsValid = false;
    std::weak_ptr<View> m_toolTipView;
    // Where the pointer last moved in the window (none once it left), and whether the tooltip of
    // m_toolTipView shows.
    std::optional<Point> m_toolTipLocation;
    bool m_toolTipShown = false;
    // A press or a key put m_toolTipView's tooltip away (dismissToolTip).
    bool m_toolTipDismissed = false;
    // Counts the waits before a tooltip shows: a wait whose count is no longer the latest shows nothing.
    unsigned m_toolTipWait = 0;
    std::string m_frameAutosaveName;
    std::weak_ptr<WindowDelegate> m_delegate;
    std::shared_ptr<UndoManager> m_undoManager;
    std::weak_ptr<WindowController> m_windowController;
    std::vector<std::shared_ptr<Window>> m_childWindows;
    std::weak_ptr<Window> m_parentWindow;
    // A sheet begun on this window and the completion that hears how it ended.
    struct SheetRecord {
        std::shared_ptr<Window> sheet;
        std::function<void(ModalResponse)> completion;
    };
    std::vector<SheetRecord> m_sheets; // attached first, then the waiting ones
    std::weak_ptr<Window> m_sheetParent;
    // The window whose sheets hold this one, shown or waiting.
    std::weak_ptr<Window> m_sheetHolder;
    std::unique_ptr<TimedTransition> m_frameAnimation;
    bool m_steppingFrame = false;
    std::unique_ptr<WindowSurfaceBridge> m_bridge;
    bool m_drawingSurface = false;
};

// A window for auxiliary controls: it may float above documents and become key only when needed.
class Panel : public Window {
public:
    static std::shared_ptr<Panel> make(const Rect& contentRect, StyleMask styleMask);
    using Window::Window;

    std::string className() const override { return "Panel"; }

    bool isFloatingPanel() const { return m_floating; }
    void setFloatingPanel(bool floating);
    bool becomesKeyOnlyIfNeeded() const { return m_keyOnlyIfNeeded; }
    void setBecomesKeyOnlyIfNeeded(bool on) { m_keyOnlyIfNeeded = on; }
    bool worksWhenModal() const { return m_worksWhenModal; }
    void setWorksWhenModal(bool on) { m_worksWhenModal = on; }
    bool hidesOnDeactivate() const { return m_hidesOnDeactivate; }
    void setHidesOnDeactivate(bool on) { m_hidesOnDeactivate = on; }

    bool canBecomeMainWindow() const override { return false; }

private:
    bool m_floating = false;
    bool m_keyOnlyIfNeeded = false;
    bool m_worksWhenModal = false;
    bool m_hidesOnDeactivate = true;
};

} // namespace platform
