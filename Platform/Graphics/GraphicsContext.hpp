#pragma once

#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Graphics/Path.hpp"
#include "Platform/Qt/Graphics/Painter.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// Compositing operations by their raw values.
enum class CompositingOperation {
    clear = 0,
    copy = 1,
    sourceOver = 2,
    sourceIn = 3,
    sourceAtop = 5,
    destinationIn = 7,
    destinationOut = 8
};

// Image interpolation by raw values.
enum class ImageInterpolation { default_ = 0, none = 1, low = 2, high = 3, medium = 4 };

// A drawing destination in points: a bitmap (an image's focus, a layer's backing) seen through a
// user space that is y-up unless flipped. Drawing code finds it with current().
class GraphicsContext {
public:
    // Draws into `bitmap`, whose pixels cover (0, 0, width/scale, height/scale) points.
    GraphicsContext(qt::Bitmap& bitmap, double scale, bool flipped);
    // Draws through a painter whose current transform already maps user space to pixels.
    GraphicsContext(qt::Painter& painter, bool flipped);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // The innermost current context of this thread, or nullptr.
    static GraphicsContext* current();
    // Makes a context current on this thread for the scope's life.
    class CurrentScope {
    public:
        explicit CurrentScope(GraphicsContext& context);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        GraphicsContext* m_previous;
    };

    // The backing scale factor used when an image draws into itself (lockFocus); the window layer
    // sets it from the main screen.
    static double defaultBackingScaleFactor();
    static void setDefaultBackingScaleFactor(double scale);

    bool isFlipped() const { return m_flipped; }
    // Pixels per point along x of the current transform.
    double scaleFactor() const;

    void saveGraphicsState();
    void restoreGraphicsState();

    // The current transformation matrix, user space to device pixels.
    AffineTransform ctm() const;
    void concat(const AffineTransform& transform);
    void translate(double dx, double dy) { concat(AffineTransform::translation(dx, dy)); }
    void scaleBy(double sx, double sy) { concat(AffineTransform::scale(sx, sy)); }

    ImageInterpolation imageInterpolation() const { return m_state.interpolation; }
    void setImageInterpolation(ImageInterpolation interpolation);
    bool shouldAntialias() const { return m_state.antialias; }
    void setShouldAntialias(bool on);
    CompositingOperation compositingOperation() const { return m_state.operation; }
    void setCompositingOperation(CompositingOperation operation);
    // Alpha applied to everything drawn.
    double alpha() const { return m_state.alpha; }
    void setAlpha(double alpha);

    // The colours that fills and strokes use (a colour's `set` sets both).
    const Color& fillColor() const { return m_state.fill; }
    const Color& strokeColor() const { return m_state.stroke; }
    void setFillColor(Color color) { m_state.fill = color; }
    void setStrokeColor(Color color) { m_state.stroke = color; }

    void fillRect(const Rect& rect);
    void fillPath(const Path& path, bool evenOdd = false);
    void strokePath(const Path& path, const qt::StrokeStyle& style);
    void clipToRect(const Rect& rect);
    void clipToPath(const Path& path, bool evenOdd = false);

    // Draws the bitmap's part `source` (pixels) into `destination`. Upright draws the picture with
    // its top at the visual top whatever the flipping; otherwise its top is at the maximum-y edge.
    void drawBitmap(const qt::Bitmap& bitmap, const Rect& destination, std::optional<qt::RectF> source, bool upright);
    // Runs `body` with a y-down space of `rect`'s size whose origin is `rect`'s visual top-left.
    void withUprightSpace(const Rect& rect, const std::function<void()>& body);

    qt::Painter& painter() { return *m_painter; }

private:
    struct State {
        Color fill = Color::blackColor();
        Color stroke = Color::blackColor();
        ImageInterpolation interpolation = ImageInterpolation::default_;
        CompositingOperation operation = CompositingOperation::sourceOver;
        bool antialias = true;
        double alpha = 1;
    };

    std::unique_ptr<qt::Painter> m_ownPainter;
    qt::Painter* m_painter;
    bool m_flipped;
    State m_state;
    std::vector<State> m_saved;
};

qt::Rgba toRgba(const Color& color);
qt::Transform toQtTransform(const AffineTransform& t);
AffineTransform fromQtTransform(const qt::Transform& t);

} // namespace platform
