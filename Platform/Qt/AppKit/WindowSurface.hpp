#pragma once

#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::qt {

// One input event of a surface, in points from the surface's top-left corner (y down).
struct SurfaceEvent {
    enum class Kind { mouseDown, mouseUp, mouseMoved, mouseExited, scrollWheel, keyDown, keyUp, flagsChanged };

    Kind kind = Kind::mouseMoved;
    // 0 left, 1 right, 2 other.
    int button = 0;
    // Bits of the buttons held (bit 0 left, bit 1 right, bit 2 other).
    std::uint64_t buttons = 0;
    double x = 0;
    double y = 0;
    // The platform's modifier bits (see Detail/KeyMapping.hpp).
    std::uint64_t modifierFlags = 0;
    int clickCount = 1;
    std::uint16_t keyCode = 0;
    std::string characters;
    std::string charactersIgnoringModifiers;
    bool isARepeat = false;
    double scrollDeltaX = 0;
    double scrollDeltaY = 0;
    bool hasPreciseScrollingDeltas = false;
    // Seconds since system start-up.
    double timestamp = 0;
};

// The pointer shapes a surface can show.
enum class CursorShape {
    arrow,
    iBeam,
    pointingHand,
    closedHand,
    openHand,
    resizeLeftRight,
    resizeUpDown,
    // The corners: top left and bottom right, and top right and bottom left.
    resizeTopLeftBottomRight,
    resizeTopRightBottomLeft,
    crosshair,
    forbidden,
    dragLink,
    dragCopy,
    blank
};

// Where the pointer is on the screen now, asked of the window system (pixels from the screen's top
// left); nothing where it cannot say.
std::optional<std::pair<double, double>> pointerOnScreen();

// What a surface asks of the window it shows.
class WindowSurfaceClient {
public:
    virtual ~WindowSurfaceClient() = default;
    virtual void surfaceEvent(const SurfaceEvent& event) = 0;
    // The content drawn at `scale` pixels per point, as a bitmap of the surface's size.
    virtual Bitmap surfaceRender(double scale) = 0;
    // The system moved or resized the surface (global coordinates, y down, points).
    virtual void surfaceGeometryChanged(double x, double y, double width, double height) = 0;
    // The user asked to close the surface; the window decides.
    virtual void surfaceCloseRequested() = 0;
    virtual void surfaceActivationChanged(bool active) = 0;
    // A key was typed, or a button pressed at (x, y) (points from the surface's top left), in a
    // toolkit widget the surface hosts (an editor): such input goes to the widget, not the surface.
    virtual void surfaceHostedInput(bool /*pressed*/, double /*x*/, double /*y*/) { }
};

// A top-level Qt window that shows one window of ours: it paints what the client renders and turns
// Qt's input into SurfaceEvents. Main thread only.
class WindowSurface {
public:
    struct Options {
        bool frameless = false;
        bool tool = false; // panels: no task-bar entry
        bool dialog = false; // modal for the application: a dialog above its transient parent
        bool transparentBackground = false;
        bool staysOnTop = false;
        // A surface that is not resizable tells the window manager so (its minimum and maximum
        // size are its size, no maximise button) and takes back any size it is given from outside.
        bool resizable = true;
    };

    static std::unique_ptr<WindowSurface> make(WindowSurfaceClient& client, const Options& options);
    virtual ~WindowSurface() = default;

    // Content rectangle in global coordinates (y down, points).
    virtual void setGeometry(double x, double y, double width, double height) = 0;
    virtual void setOptions(const Options& options) = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    virtual void raise() = 0;
    virtual void activate() = 0;
    // Another surface this one stays above (sheets, child windows); nullptr for none.
    virtual void setTransientParent(WindowSurface* parent) = 0;
    // Asks for a repaint soon.
    virtual void update() = 0;
    // Asks for a repaint of a part soon (points from the top-left corner, y down).
    virtual void update(double x, double y, double width, double height) = 0;
    // Repaints now and hands the pixels to the window system before returning, for a caller about to
    // keep the main thread busy.
    virtual void repaintNow() { update(); }
    virtual void setCursor(CursorShape shape) = 0;
    // Shows a tooltip at a point of the surface (points, y down), in the dark look or the light one of
    // the view it belongs to; an empty text hides it.
    virtual void showToolTip(const std::string& text, double x, double y, bool dark = false) = 0;
    // Lets the window system move the surface with the mouse (a drag by the window's background).
    virtual bool startSystemMove() = 0;
    // Hands a resize from the pressed edges (ResizeEdge bits) to the window manager; false where none
    // takes it.
    enum ResizeEdge : unsigned { left = 1, right = 2, top = 4, bottom = 8 };
    virtual bool startSystemResize(unsigned edges) = 0;
    virtual double devicePixelRatio() const = 0;
    // The surface's pixels as the window system shows them now, read back from the screen; nothing
    // where no screen keeps them (the offscreen platform) or the surface is not shown.
    virtual std::optional<Bitmap> grabFromScreen() { return std::nullopt; }
    // The pixels the surface paints, asked of its client now as for the screen (the offscreen
    // platform too); nothing where the surface cannot paint.
    virtual std::optional<Bitmap> grabPainted() { return std::nullopt; }
    // The Qt widget, for hosting native editors over a view (Platform/Qt only).
    virtual void* nativeWidget() = 0;
};

// A screen of the desktop, in global coordinates (y down, points).
struct ScreenInfo {
    std::string name;
    double x = 0, y = 0, width = 0, height = 0;
    double availableX = 0, availableY = 0, availableWidth = 0, availableHeight = 0;
    double devicePixelRatio = 1;
    // Nominal refreshes per second; Qt's offscreen platform reports 60.
    double refreshRate = 60;
};

// The screens, the primary one first; one default screen when the system reports none.
std::vector<ScreenInfo> screens();

} // namespace platform::qt
