#pragma once

#include "Platform/Qt/AppKit/WindowSurface.hpp"

namespace platform::qt::test {

// A surface's client that draws a blank picture and ignores what the surface reports: for tests of
// what is hosted over a surface, not of the surface.
class QuietSurfaceClient : public WindowSurfaceClient {
public:
    void surfaceEvent(const SurfaceEvent&) override { }
    Bitmap surfaceRender(double) override { return Bitmap(10, 10); }
    void surfaceGeometryChanged(double, double, double, double) override { }
    void surfaceCloseRequested() override { }
    void surfaceActivationChanged(bool) override { }
};

} // namespace platform::qt::test
