#pragma once

#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <memory>

namespace platform::qt {

class WindowSurface;

// A picture shown above the native editors of a window surface (text views, web views), so that
// a view meant to cover them (a status message) is seen on top. It lets the mouse through. Main
// thread only.
class OverlayWidget {
public:
    static std::unique_ptr<OverlayWidget> make(WindowSurface& surface);
    virtual ~OverlayWidget() = default;

    // The rectangle in the surface's points, from its top-left corner (y down).
    virtual void setGeometry(double x, double y, double width, double height) = 0;
    // The picture drawn over the rectangle; `scale` pixels per point.
    virtual void setPicture(const Bitmap& picture, double scale) = 0;
    virtual void setVisible(bool visible) = 0;
    // Above every other child of the surface, natives included.
    virtual void raise() = 0;
    virtual bool isVisible() const = 0;
    // Whether the overlay is the topmost child of its surface.
    virtual bool isTopmost() const = 0;
};

} // namespace platform::qt
