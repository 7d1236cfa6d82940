#pragma once

// Real input for tests: a private X server (Xvfb) that the test main starts before the toolkit, and
// pointer and key events sent to it through the XTest extension, so that they take the toolkit's own
// input and focus path as a person's would. Main thread only.

#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Testing/RealPointer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class View;
class Window;
}

namespace platform::test {

class RealDisplay {
public:
    // Starts Xvfb with one screen of the given size and points the toolkit at it. Call before the
    // application object is made; false, with a reason, where it cannot start.
    static bool start(int width = 1366, int height = 768);
    static void stop();
    static bool available();
    static const std::string& unavailableReason();
};

// Skips the calling test, saying why, where no real display could be had.
#define MUV_REQUIRE_REAL_DISPLAY()                                                                                     \
    do {                                                                                                               \
        if (!::platform::test::RealDisplay::available())                                                               \
            GTEST_SKIP() << "no real X display: " << ::platform::test::RealDisplay::unavailableReason();               \
    } while (0)

namespace real {

    enum Modifier : unsigned { shift = 1, control = 2, alt = 4, super = 8 };

    // The screen point of a point in a view's or a window's own coordinates.
    ScreenPoint screenPoint(const View& view, Point pointInView);
    ScreenPoint screenPoint(const View& view); // the view's centre
    ScreenPoint screenPoint(const Window& window, Point pointInWindow);

    // Waits until the window is on the screen and drawn, so that input sent to it lands there.
    bool waitForWindow(Window& window, double timeoutSeconds = 20);
    // Shows the window as the key window, waits for it as above and gives it the X input focus, as a
    // person's window manager would: where a test that types or clicks starts.
    bool showAndFocus(Window& window, double timeoutSeconds = 20);

    // The harness's pointer, on its own connection. Main thread only.
    Pointer& pointer();

    // pointer()'s.
    void moveTo(ScreenPoint point);
    void press(int button = 1);
    void release(int button = 1);
    void click(ScreenPoint point, int button = 1);
    void doubleClick(ScreenPoint point);
    // Clicks the view's centre and settles (below): false when the toolkit did not get to handle it.
    bool clickAndSettle(const View& view);
    // Presses at `from`, glides to `to` in `steps` moves, releases.
    void drag(ScreenPoint from, ScreenPoint to, int steps = 10);
    // Wheel notches at a point: positive scrolls down (content moves up), negative up.
    void scroll(ScreenPoint point, int notches);

    // A key by its X key symbol name ("Return", "Escape", "Tab", "a", "F5"), with modifiers held.
    void key(const std::string& keysymName, unsigned modifiers = 0);
    // A key held down until released, as a person holds it: the server repeats it meanwhile.
    void holdKey(const std::string& keysymName);
    void releaseKey(const std::string& keysymName);
    // Types printable ASCII text, with Shift where a character needs it.
    void type(const std::string& text);

    // The window's X window (0 where it has none yet): what another program's messages name.
    unsigned long xWindowOf(const Window& window);

    // Gives the X input focus to the window, as a window manager does when the user picks it.
    void focusWindow(const Window& window);
    // Gives the X input focus to a window of another program (made by this harness), so that every
    // window of ours is deactivated, as when the user switches to another application.
    void focusElsewhere();
    // Where the X input focus is: on the window (or a window inside it), or nowhere a person can
    // type into (the root window, or none), as when a focused window goes without a window manager.
    bool hasInputFocus(const Window& window);
    bool inputFocusIsNowhere();

    // A window of ours as the X server has it: where it lies and what a window manager is told.
    struct ServerWindow {
        // Pixels on the root window, y down from the screen's top left.
        Rect geometry;
        // The sizes of WM_NORMAL_HINTS, where set.
        std::optional<Size> minimumSize;
        std::optional<Size> maximumSize;
        // The functions of _MOTIF_WM_HINTS (motifMaximize…), where set.
        std::optional<unsigned long> motifFunctions;
        // The window's title, as a window manager would show it.
        std::string title;
        // The names of its _NET_WM_WINDOW_TYPE, most specific first ("_NET_WM_WINDOW_TYPE_DIALOG").
        std::vector<std::string> types;
        // The X window of WM_TRANSIENT_FOR, where set (as xWindowOf names windows).
        unsigned long transientFor = 0;
    };
    inline constexpr unsigned long motifResize = 1u << 1;
    inline constexpr unsigned long motifMaximize = 1u << 4;
    // Nothing where the window has no X window.
    std::optional<ServerWindow> serverWindow(const Window& window);
    // Every top-level X window that is shown (viewable), where the server has it.
    std::vector<Rect> viewableTopLevelWindows();
    // The same windows (X windows, as xWindowOf names them), bottom of the stack first.
    std::vector<unsigned long> stackedTopLevelWindows();
    // Makes the display say that a window manager runs, as one says it (_NET_SUPPORTING_WM_CHECK on
    // the root window, naming a window of its own that names itself), while the object lives; nothing
    // manages a window meanwhile. `stale` leaves out the window naming itself, as a manager that ended
    // leaves the root's property behind.
    class WindowManagerClaim {
    public:
        explicit WindowManagerClaim(bool stale = false);
        ~WindowManagerClaim();
        // The manager ends without a word, as one that crashed: its window goes, the root still
        // names it.
        void endLeavingItsName();
        WindowManagerClaim(const WindowManagerClaim&) = delete;
        WindowManagerClaim& operator=(const WindowManagerClaim&) = delete;

    private:
        unsigned long m_window = 0;
    };
    // Counts the X errors that reach the toolkit's event stream while it lives: those of requests
    // whose answers its readers left unread. Read after settle().
    class ToolkitXErrors {
    public:
        ToolkitXErrors();
        ~ToolkitXErrors();
        ToolkitXErrors(const ToolkitXErrors&) = delete;
        ToolkitXErrors& operator=(const ToolkitXErrors&) = delete;
        int count() const;

    private:
        struct Filter;
        std::unique_ptr<Filter> m_filter;
    };
    // The pointer's picture as the X server shows it now: 0xAARRGGBB row by row, with its size; empty
    // where it cannot be read.
    struct PointerPicture {
        int width = 0;
        int height = 0;
        std::vector<unsigned long> pixels;
        bool operator==(const PointerPicture&) const = default;
    };
    PointerPicture pointerPicture();
    // What the screen shows in a rectangle (pixels, y down from its top left): 0xRRGGBB, row by row;
    // empty where it cannot be read. Sees what no window of ours draws, such as an open menu.
    std::vector<unsigned> screenPixels(int x, int y, int width, int height);
    // The same through another X connection: that of a thread of its own (a drag's hand), which reads
    // the screen without asking the main thread anything.
    std::vector<unsigned> screenPixels(::_XDisplay* display, int x, int y, int width, int height);
    // The same for a rectangle of a view (its coordinates), and that rectangle in the window's
    // picture (Window::renderContent: the views drawn into an image, with no native editor in it),
    // each at the screen's pixels.
    std::vector<unsigned> screenPixels(const View& view, const Rect& rectInView);
    std::vector<unsigned> picturePixels(const View& view, const Rect& rectInView);
    // Where the window's focus ring round the view is missing on the screen, read once after settle():
    // for each side of the band just outside the view (or the part of it the ring marks, such as a
    // split view's divider: its focusRingMaskBounds) that the ring covers (3 points), how many places
    // along it, clear of the rounded corners, have no pixel across the band in the accent's blue. Empty
    // when the ring shows whole; "top: 12 bare from 40" and the like otherwise.
    std::string focusRingGaps(const View& view);
    // How pixels read to a person: their ground (the median lightness, 0 black to 1 white) and how
    // many of them stand far from it (the marks of text).
    struct InkReading {
        double ground = 0;
        int ink = 0;
    };
    InkReading readInk(const std::vector<unsigned>& pixels);
    // The reading of what the screen shows inside a view, clear of its edges.
    InkReading inkInside(const View& view);
    // "ground 0.12, 340 text pixels", for a failure's message.
    std::ostream& operator<<(std::ostream& out, const InkReading& reading);
    // Whether the text of a line of a view (a rectangle in it) shows once on the screen: there as many
    // text pixels as in the window's picture, where the view draws it alone, and not the half again
    // that a second copy a pixel or two off adds. Waits for the screen to show it.
    ::testing::AssertionResult textDrawnOnce(const View& view, const Rect& line, double timeoutSeconds = 10);
    // Resizes the window's X window as another program may (XResizeWindow), past the toolkit and
    // past any window manager.
    void resizeFromOutside(const Window& window, int width, int height);

    // Waits until the toolkit has handled every event sent so far, the main queue's work that it
    // queued has run and what that work changed is painted on the server, so that the screen read
    // once shows it. False when that took longer than the time-out.
    bool settle(double timeoutSeconds = 20);

} // namespace real

} // namespace platform::test
