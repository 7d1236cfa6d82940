/*
 * A view that groups a content view under an optional title strip and draws a border and fill
 * behind it. Decoded or set properties feed contentRect. placeContent keeps the content view's
 * frame equal to contentRect, so setters that change geometry call it and setters that change
 * looks request a redraw. draw reserves the same title strip as contentRect, then paints either a
 * one-point separator line or a rounded rectangle.
 */
#include "Platform/AppKit/Box.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Path.hpp"
#include "Platform/Graphics/StringDrawing.hpp"

namespace platform {

namespace {
    // Height of the title strip; contentRect and draw both reserve it.
    constexpr double titleHeight = 16;
}

Box::Box()
    : Box(Rect {})
{
}

Box::Box(const Rect& frame)
    : View(frame)
{
}

Box::Box(const Coder& coder)
    : View(coder)
{
    // Only 0, 2 and 4 match BoxType's raw values; other values are reported through coder.fail.
    if (auto raw = coder.decodeInteger("boxType")) {
        if (*raw != 0 && *raw != 2 && *raw != 4)
            coder.fail("property 'boxType': no box type " + std::to_string(*raw));
        m_boxType = BoxType(*raw);
    }
    // A decoded title turns the title on when it is non-empty. A showsTitle key is decoded
    // afterward and overrides that: title "" with showsTitle true ends up true.
    if (auto value = coder.decodeString("title")) {
        m_title = *value;
        m_showsTitle = !value->empty();
    }
    if (auto value = coder.decodeBool("showsTitle"))
        m_showsTitle = *value;
    if (auto value = coder.decodeBool("transparent"))
        m_transparent = *value;
    if (auto value = coder.decodeColor("borderColor"))
        m_borderColor = *value;
    if (auto value = coder.decodeDouble("borderWidth"))
        m_borderWidth = *value;
    if (auto value = coder.decodeDouble("cornerRadius"))
        m_cornerRadius = *value;
    if (auto value = coder.decodeColor("fillColor"))
        m_fillColor = *value;
    if (auto value = coder.decodeSize("contentViewMargins"))
        m_margins = *value;
}

void Box::setBoxType(BoxType type)
{
    m_boxType = type;
    // A separator has an empty content rect, so a type change re-places the content.
    placeContent();
    setNeedsDisplay(true);
}

void Box::setTitle(std::string title)
{
    m_title = std::move(title);
    setNeedsDisplay(true);
}

void Box::setShowsTitle(bool shows)
{
    m_showsTitle = shows;
    placeContent();
    setNeedsDisplay(true);
}

void Box::setTransparent(bool transparent)
{
    m_transparent = transparent;
    setNeedsDisplay(true);
}

void Box::setBorderColor(Color color)
{
    m_borderColor = color;
    setNeedsDisplay(true);
}

void Box::setBorderWidth(double width)
{
    m_borderWidth = width;
    setNeedsDisplay(true);
}

void Box::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    setNeedsDisplay(true);
}

void Box::setFillColor(Color color)
{
    m_fillColor = color;
    setNeedsDisplay(true);
}

void Box::setContentViewMargins(Size margins)
{
    m_margins = margins;
    placeContent();
}

const std::shared_ptr<View>& Box::contentView()
{
    // Makes an empty View on first use, so callers always get a content view.
    if (!m_contentView)
        setContentView(std::make_shared<View>());
    return m_contentView;
}

void Box::setContentView(const std::shared_ptr<View>& view)
{
    // The same view is ignored, so it is not removed and re-added.
    if (view == m_contentView)
        return;
    if (m_contentView)
        m_contentView->removeFromSuperview();
    m_contentView = view;
    // A null view only removes the old one.
    if (view) {
        addSubview(view);
        placeContent();
    }
}

Rect Box::contentRect() const
{
    if (m_boxType == BoxType::separator)
        return {};
    // Reserves title space only when a title is both shown and non-empty, matching draw.
    double top = m_showsTitle && !m_title.empty() ? titleHeight : 0;
    // Example: bounds 100x50 with margins 5,5 gives (5,5,90,40). With a title, the height becomes
    // 24, and when flipped the origin y becomes 21 so the content starts below the title strip.
    Rect inner = bounds().insetBy(m_margins.width, m_margins.height);
    inner.size.height = std::max(0.0, inner.size.height - top);
    if (isFlipped())
        inner.origin.y += top;
    // Keeps the width from going negative when the margins exceed the bounds.
    inner.size.width = std::max(0.0, inner.size.width);
    return inner;
}

void Box::setFrameSize(const Size& size)
{
    // The base class resizes first, so contentRect reads the new bounds.
    View::setFrameSize(size);
    placeContent();
}

void Box::placeContent()
{
    if (m_contentView)
        m_contentView->setFrame(contentRect());
}

void Box::draw(const Rect&)
{
    auto* context = GraphicsContext::current();
    // A transparent box draws nothing, not even its title.
    if (!context || m_transparent)
        return;
    Rect box = bounds();
    if (m_showsTitle && !m_title.empty()) {
        // The title strip sits at the top: minY when flipped, maxY minus 16 otherwise, inset by
        // the horizontal margin on each side.
        Rect titleRect(box.minX() + m_margins.width, isFlipped() ? box.minY() : box.maxY() - titleHeight,
            box.size.width - 2 * m_margins.width, titleHeight);
        TextAttributes attributes;
        attributes.font = Font::systemFontOfSize(Font::systemFontSizeForControlSize(ControlSize::small));
        attributes.foregroundColor = Color::controlTextColor();
        drawInRect(m_title, titleRect, attributes);
        // The border and fill then cover only what lies below the title.
        box.size.height = std::max(0.0, box.size.height - titleHeight);
        if (isFlipped())
            box.origin.y += titleHeight;
    }
    if (m_boxType == BoxType::separator) {
        context->setFillColor(m_borderColor);
        // A line one point thick through the middle, horizontal when the box is at least as wide
        // as tall. A 200x10 box gets a line at midY minus 0.5.
        context->fillRect(box.size.width >= box.size.height ? Rect(box.minX(), box.midY() - 0.5, box.size.width, 1)
                                                            : Rect(box.midX() - 0.5, box.minY(), 1, box.size.height));
        return;
    }
    // Insetting by half the border width keeps the stroke, which is centered on the path, inside
    // the bounds; a width of 2 insets by 1.
    auto path = Path::roundedRect(box.insetBy(m_borderWidth / 2, m_borderWidth / 2), m_cornerRadius);
    // Only the custom type uses m_fillColor; the primary type fills with the control background.
    context->setFillColor(m_boxType == BoxType::custom ? m_fillColor : Color::controlBackgroundColor());
    context->fillPath(path);
    if (m_borderWidth > 0) {
        context->setStrokeColor(m_borderColor);
        qt::StrokeStyle style;
        style.width = m_borderWidth;
        context->strokePath(path, style);
    }
}

} // namespace platform
