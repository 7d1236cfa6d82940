/*
 * Wraps a qt::Painter as a drawing context with the platform's state model. Each context keeps its
 * fill, stroke, alpha, antialiasing, interpolation and compositing settings in m_state and mirrors
 * each change to the painter. saveGraphicsState pushes that state and calls the painter's save,
 * and restoreGraphicsState pops both together, so the two stacks stay paired. A thread-local
 * pointer, set by CurrentScope, names the current context of each thread, and a process-wide
 * atomic holds the default backing scale.
 */
#include "Platform/Graphics/GraphicsContext.hpp"

#include <atomic>
#include <cmath>

namespace platform {

namespace {

    // Each thread has its own current context; nested CurrentScope objects chain back through
    // m_previous.
    thread_local GraphicsContext* t_current = nullptr;
    std::atomic<double> s_defaultScale { 1.0 };

    qt::CompositionMode toQt(CompositingOperation op)
    {
        switch (op) {
        case CompositingOperation::clear:
            return qt::CompositionMode::clear;
        case CompositingOperation::copy:
            return qt::CompositionMode::copy;
        case CompositingOperation::sourceIn:
            return qt::CompositionMode::sourceIn;
        case CompositingOperation::sourceAtop:
            return qt::CompositionMode::sourceAtop;
        case CompositingOperation::destinationIn:
            return qt::CompositionMode::destinationIn;
        case CompositingOperation::destinationOut:
            return qt::CompositionMode::destinationOut;
        case CompositingOperation::sourceOver:
            break;
        }
        // sourceOver, and any value outside the enum, maps to the painter's sourceOver.
        return qt::CompositionMode::sourceOver;
    }

} // namespace

qt::Rgba toRgba(const Color& c)
{
    // The components are read through the accessors, so a dynamic colour resolves against the
    // appearance current at the moment of conversion.
    return { c.redComponent(), c.greenComponent(), c.blueComponent(), c.alphaComponent() };
}

qt::Transform toQtTransform(const AffineTransform& t)
{
    return { t.m11, t.m12, t.m21, t.m22, t.tX, t.tY };
}
AffineTransform fromQtTransform(const qt::Transform& t)
{
    return { t.m11, t.m12, t.m21, t.m22, t.dx, t.dy };
}

GraphicsContext::GraphicsContext(qt::Bitmap& bitmap, double scale, bool flipped)
    : m_ownPainter(std::make_unique<qt::Painter>(bitmap))
    , m_painter(m_ownPainter.get())
    , m_flipped(flipped)
{
    // An owned painter starts from a fresh transform. When flipped, y grows downward from the
    // bitmap's top. Otherwise y is negated and shifted by the bitmap's pixel height: with scale 2
    // and a bitmap 200 pixels high, y = 0 lands on row 200 and y = 100 on row 0.
    if (flipped)
        m_painter->setTransform({ scale, 0, 0, scale, 0, 0 });
    else
        m_painter->setTransform({ scale, 0, 0, -scale, 0, double(bitmap.height()) });
}

GraphicsContext::GraphicsContext(qt::Painter& painter, bool flipped)
    : m_painter(&painter)
    , m_flipped(flipped)
{
    // A borrowed painter is saved here and restored in the destructor, so the caller gets its
    // painter state back.
    m_painter->save();
}

GraphicsContext::~GraphicsContext()
{
    // Saves left open are unwound first, so the painter's save and restore calls balance before
    // the final restore.
    while (!m_saved.empty())
        restoreGraphicsState();
    if (!m_ownPainter)
        m_painter->restore();
}

GraphicsContext* GraphicsContext::current()
{
    return t_current;
}

GraphicsContext::CurrentScope::CurrentScope(GraphicsContext& context)
    : m_previous(t_current)
{
    t_current = &context;
}
GraphicsContext::CurrentScope::~CurrentScope()
{
    t_current = m_previous;
}

double GraphicsContext::defaultBackingScaleFactor()
{
    return s_defaultScale.load();
}
void GraphicsContext::setDefaultBackingScaleFactor(double scale)
{
    // Zero, negative, infinite and NaN scales are ignored, and the previous value is kept.
    if (scale > 0 && std::isfinite(scale))
        s_defaultScale.store(scale);
}

double GraphicsContext::scaleFactor() const
{
    const qt::Transform t = m_painter->transform();
    // Length of the transformed x unit vector: a scale of 2 gives 2, and a rotation does not
    // change it.
    return std::hypot(t.m11, t.m12);
}

void GraphicsContext::saveGraphicsState()
{
    m_saved.push_back(m_state);
    m_painter->save();
}

void GraphicsContext::restoreGraphicsState()
{
    // A restore without a matching save does nothing, so the painter is never restored past the
    // saves made through this context.
    if (m_saved.empty())
        return;
    m_state = m_saved.back();
    m_saved.pop_back();
    m_painter->restore();
}

AffineTransform GraphicsContext::ctm() const
{
    return fromQtTransform(m_painter->transform());
}
void GraphicsContext::concat(const AffineTransform& transform)
{
    m_painter->concat(toQtTransform(transform));
}

void GraphicsContext::setImageInterpolation(ImageInterpolation interpolation)
{
    m_state.interpolation = interpolation;
    m_painter->setSmoothImageScaling(interpolation != ImageInterpolation::none);
}

void GraphicsContext::setShouldAntialias(bool on)
{
    m_state.antialias = on;
    m_painter->setAntialiasing(on);
}

void GraphicsContext::setCompositingOperation(CompositingOperation operation)
{
    m_state.operation = operation;
    m_painter->setCompositionMode(toQt(operation));
}

void GraphicsContext::setAlpha(double alpha)
{
    m_state.alpha = alpha;
    m_painter->setOpacity(alpha);
}

void GraphicsContext::fillRect(const Rect& rect)
{
    fillPath(Path::rect(rect));
}

void GraphicsContext::fillPath(const Path& path, bool evenOdd)
{
    // The fill colour is converted at each call, so a dynamic fill colour resolves at draw time.
    m_painter->fillPath(path.toPathData(), toRgba(m_state.fill), evenOdd);
}

void GraphicsContext::strokePath(const Path& path, const qt::StrokeStyle& style)
{
    m_painter->strokePath(path.toPathData(), toRgba(m_state.stroke), style);
}

void GraphicsContext::clipToRect(const Rect& rect)
{
    clipToPath(Path::rect(rect));
}
void GraphicsContext::clipToPath(const Path& path, bool evenOdd)
{
    m_painter->clipToPath(path.toPathData(), evenOdd);
}

void GraphicsContext::withUprightSpace(const Rect& rect, const std::function<void()>& body)
{
    // The visual top is the maximum-y edge when the current space is y-up on the device.
    const qt::Transform t = m_painter->transform();
    const bool yUp = t.m22 < 0;
    const Rect r = rect.standardized();
    m_painter->save();
    // In y-up space the origin moves to the rectangle's visual top-left (minX, maxY) and y is
    // negated, so the body draws y-down from that corner; otherwise only the origin moves.
    if (yUp)
        m_painter->concat({ 1, 0, 0, -1, r.minX(), r.maxY() });
    else
        m_painter->concat({ 1, 0, 0, 1, r.minX(), r.minY() });
    body();
    m_painter->restore();
}

void GraphicsContext::drawBitmap(
    const qt::Bitmap& bitmap, const Rect& destination, std::optional<qt::RectF> source, bool upright)
{
    const Rect r = destination.standardized();
    if (upright) {
        // In upright mode the picture is drawn in the y-down space that withUprightSpace sets up
        // at the destination's visual top.
        withUprightSpace(r, [&] { m_painter->drawBitmap(bitmap, { 0, 0, r.width(), r.height() }, source); });
        return;
    }
    // The picture's top row goes to the maximum-y edge of the destination.
    m_painter->save();
    // The flip puts the bitmap's top row at maxY; in a y-up space that is the visual top, while in
    // a flipped space the picture comes out upside down unless upright is set.
    m_painter->concat({ 1, 0, 0, -1, r.minX(), r.maxY() });
    m_painter->drawBitmap(bitmap, { 0, 0, r.width(), r.height() }, source);
    m_painter->restore();
}

} // namespace platform
