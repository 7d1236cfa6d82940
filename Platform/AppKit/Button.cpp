/*
 * Implements buttons in two layers. ButtonCell keeps a button's kind, bezel, titles, images and
 * key equivalent, and reads them from a Coder. It draws the bezel, the check-box or radio mark,
 * the image and the title into the current graphics context, choosing alternate content from its
 * state and highlight. Button is the control that owns one such cell, forwards each setter to it
 * and asks for a redraw. A finished click updates the state and keeps radio groups exclusive, and
 * a matching key equivalent clicks the button. Free helpers check raw enum values read from files
 * and centre a scaled image in a rectangle.
 */
#include "Platform/AppKit/Button.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/Path.hpp"

#include <algorithm>
#include <cctype>

namespace platform {

std::optional<ButtonType> buttonTypeFromRawValue(long raw)
{
    // Only 0 through 9 are accepted, the contiguous span of ButtonType, so the cast always names
    // an enumerator; -1 or 10 yields nothing.
    if (raw < 0 || raw > 9)
        return std::nullopt;
    return ButtonType(raw);
}

bool keepsState(ButtonType type)
{
    switch (type) {
    case ButtonType::pushOnPushOff:
    case ButtonType::toggle:
    case ButtonType::switch_:
    case ButtonType::radio:
    case ButtonType::onOff:
        return true;
    default:
        return false;
    }
}

std::optional<BezelStyle> bezelStyleFromRawValue(long raw)
{
    // The raw values have gaps (3 and 4 are absent), so they are checked against a list instead of
    // a range: 3 gives nothing, 7 gives circular.
    static constexpr int known[] = { 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    if (std::find(std::begin(known), std::end(known), raw) == std::end(known))
        return std::nullopt;
    return BezelStyle(raw);
}

Rect scaledImageRect(Size imageSize, const Rect& rect, ImageScaling scaling)
{
    // Starts from the natural size, which scaleNone keeps. An image with a zero or negative side
    // skips the division and keeps this size, whatever the scaling.
    Size size = imageSize;
    if (imageSize.width > 0 && imageSize.height > 0) {
        // The largest factor at which the whole image fits both sides: a 32x16 image in a 20x20
        // rect gives min(0.625, 1.25) = 0.625, so it becomes 20x10.
        double fit = std::min(rect.size.width / imageSize.width, rect.size.height / imageSize.height);
        switch (scaling) {
        case ImageScaling::scaleAxesIndependently:
            return rect;
        case ImageScaling::scaleNone:
            break;
        case ImageScaling::scaleProportionallyDown:
            // Only shrinks: a 10x10 image in a 20x20 rect has fit 2 and stays 10x10.
            if (fit < 1)
                size = { imageSize.width * fit, imageSize.height * fit };
            break;
        case ImageScaling::scaleProportionallyUpOrDown:
            size = { imageSize.width * fit, imageSize.height * fit };
            break;
        }
    }
    // Centres the size in rect: 20x10 in (0, 0, 20, 20) lands at (0, 5). A larger unscaled image
    // gets negative offsets and spills equally on both sides.
    return Rect(rect.origin.x + (rect.size.width - size.width) / 2,
        rect.origin.y + (rect.size.height - size.height) / 2, size.width, size.height);
}

ButtonCell::ButtonCell()
{
    setBordered(true);
    setAlignment(TextAlignment::center);
}

void ButtonCell::decode(const Coder& coder)
{
    // Base properties are read first, so a switch or radio type set below overrides a decoded
    // bordered flag and alignment. Because this cell maps stringValue onto the title, a later
    // title key wins over it.
    Cell::decode(coder);
    if (auto raw = coder.decodeInteger("buttonType")) {
        auto type = buttonTypeFromRawValue(*raw);
        if (!type)
            coder.fail("property 'buttonType': no button type " + std::to_string(*raw));
        setButtonType(*type);
    }
    if (auto raw = coder.decodeInteger("bezelStyle")) {
        auto style = bezelStyleFromRawValue(*raw);
        if (!style)
            coder.fail("property 'bezelStyle': no bezel style " + std::to_string(*raw));
        setBezelStyle(*style);
    }
    if (auto title = coder.decodeString("title"))
        setTitle(*title);
    if (auto title = coder.decodeString("alternateTitle"))
        setAlternateTitle(*title);
    if (auto image = coder.decodeImage("alternateImage"))
        setAlternateImage(image);
    if (auto raw = coder.decodeInteger("imagePosition")) {
        if (*raw < 0 || *raw > 8)
            coder.fail("property 'imagePosition': no image position " + std::to_string(*raw));
        setImagePosition(ImagePosition(*raw));
    }
    if (auto raw = coder.decodeInteger("imageScaling")) {
        if (*raw < 0 || *raw > 3)
            coder.fail("property 'imageScaling': no image scaling " + std::to_string(*raw));
        setImageScaling(ImageScaling(*raw));
    }
    // Return and Escape are named: XML 1.0 cannot carry Escape, and a bare Return is trimmed away.
    if (auto key = coder.decodeString("keyEquivalent"))
        setKeyEquivalent(*key == "return" ? "\r" : *key == "escape" ? "\x1b" : *key);
    if (auto mask = coder.decodeInteger("keyEquivalentModifierMask"))
        setKeyEquivalentModifierMask({ std::uint64_t(*mask) });
    if (auto transparent = coder.decodeBool("transparent"))
        setTransparent(*transparent);
}

void ButtonCell::setButtonType(ButtonType type)
{
    m_buttonType = type;
    // Check boxes and radio buttons draw their own mark instead of a bezel.
    if (type == ButtonType::switch_ || type == ButtonType::radio) {
        // Switching back to another type does not restore the border or the alignment; they must
        // be set again.
        setBordered(false);
        setAlignment(TextAlignment::left);
    }
}

bool ButtonCell::showsAlternate() const
{
    // A stateful kind shows its alternate content only while on, not while mixed. momentaryChange
    // shows it only while highlighted, and every other momentary kind never does.
    if (keepsState(m_buttonType))
        return state() == ControlStateValue::on;
    return m_buttonType == ButtonType::momentaryChange && isHighlighted();
}

bool ButtonCell::isDefaultButton() const
{
    // Needs Return as the key, enabled, bordered, a momentary kind and the rounded bezel, so a
    // check box with Return is never the default button.
    return m_keyEquivalent == "\r" && isEnabled() && isBordered() && !keepsState(m_buttonType)
        && m_bezelStyle == BezelStyle::rounded;
}

std::shared_ptr<Image> ButtonCell::shownImage() const
{
    // Falls back to the main image or title when the alternate is null or empty, so an alternate
    // title alone leaves the image as it is.
    if (showsAlternate() && m_alternateImage)
        return m_alternateImage;
    return image();
}

std::string ButtonCell::shownTitle() const
{
    if (showsAlternate() && !m_alternateTitle.empty())
        return m_alternateTitle;
    return m_title;
}

Size ButtonCell::cellSize() const
{
    // The title is ignored for imageOnly and the image for noImage; a 4-point gap is added only
    // when both have width. A 40x14 title with a 16x16 image gives 60x16, and 84x22 when bordered,
    // because 16 + 6 exceeds the 21 minimum.
    auto text = m_imagePosition == ImagePosition::imageOnly ? Size {} : sizeWithAttributes(m_title, titleAttributes());
    Size imageSize = image() && m_imagePosition != ImagePosition::noImage ? image()->size() : Size {};
    double width = text.width + imageSize.width + (text.width > 0 && imageSize.width > 0 ? 4 : 0);
    double height = std::max(text.height, imageSize.height);
    if (m_buttonType == ButtonType::switch_ || m_buttonType == ButtonType::radio)
        width += 18;
    if (isBordered())
        return { std::ceil(width) + 24, std::max(21.0, std::ceil(height) + 6) };
    return { std::ceil(width), std::ceil(height) };
}

namespace {
    // A disabled button draws its bezel, marks and image at this fraction of their opacity; its
    // title takes the disabled text colour instead.
    constexpr double disabledFraction = 0.5;
}

void ButtonCell::drawWithFrame(const Rect& cellFrame, View& controlView)
{
    auto* context = GraphicsContext::current();
    // With no current context, or for a transparent cell, neither the bezel nor the interior is
    // drawn.
    if (!context || m_transparent)
        return;
    if (isBordered()) {
        // Save and restore keep the disabled alpha and the colours within the bezel, so the
        // interior dims itself once.
        context->saveGraphicsState();
        if (!isEnabled())
            context->setAlpha(context->alpha() * disabledFraction);
        // The bezel looks pressed while highlighted, or while on for the kinds that keep a state.
        bool lit = isHighlighted() || (keepsState(m_buttonType) && state() == ControlStateValue::on);
        auto bezel = cellFrame.insetBy(1, 1);
        // Circular bezels round by half the shorter side of the inset frame; all other styles use
        // 4-point corners.
        double radius = m_bezelStyle == BezelStyle::circular ? std::min(bezel.size.width, bezel.size.height) / 2 : 4;
        auto fill = lit ? Color::selectedControlColor() : Color::controlColor();
        // A pressed default button takes the selected colour like any other; the accent fill is
        // only used while not lit.
        if (isDefaultButton() && !lit)
            fill = Color::controlAccentColor();
        context->setFillColor(fill);
        context->fillPath(Path::roundedRect(bezel, radius));
        context->setStrokeColor(Color::grayColor());
        context->strokePath(Path::roundedRect(bezel, radius), {});
        context->restoreGraphicsState();
    }
    drawInteriorWithFrame(cellFrame, controlView);
}

void ButtonCell::drawMark(GraphicsContext& context, const Rect& box, bool flipped) const
{
    // A point of the box given from its visual top left, in fractions of its side.
    auto at = [&](double x, double y) {
        // In an unflipped view y grows upward, so distances from the top are measured down from
        // maxY. The tick then looks the same in both cases, ending at the upper right.
        return Point { box.minX() + x * box.width(),
            flipped ? box.minY() + y * box.height() : box.maxY() - y * box.height() };
    };
    context.setFillColor(Color::whiteColor());
    context.setStrokeColor(Color::whiteColor());
    qt::StrokeStyle line;
    // The width follows the box: a 14-point box gives 2, and boxes under 10.5 points keep the 1.5
    // minimum.
    line.width = std::max(1.5, box.height() / 7);
    line.cap = qt::LineCap::round;
    line.join = qt::LineJoin::round;
    Path mark;
    // Mixed is tested first, so a mixed radio button shows the dash, not the dot.
    if (state() == ControlStateValue::mixed) {
        mark.moveTo(at(0.27, 0.5));
        mark.lineTo(at(0.73, 0.5));
    } else if (m_buttonType == ButtonType::radio) {
        // The dot is filled, not stroked, hence the early return. Its diameter is 40% of the box,
        // 5.6 points in a 14-point box.
        const double dot = box.width() * 0.4;
        context.fillPath(Path::ellipse({ box.midX() - dot / 2, box.midY() - dot / 2, dot, dot }));
        return;
    } else {
        mark.moveTo(at(0.25, 0.52));
        mark.lineTo(at(0.43, 0.72));
        mark.lineTo(at(0.76, 0.28));
    }
    context.strokePath(mark, line);
}

void ButtonCell::drawInteriorWithFrame(const Rect& cellFrame, View& controlView)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    // Bordered content keeps 6 points clear at the sides and 3 at top and bottom for the bezel.
    Rect content = isBordered() ? cellFrame.insetBy(6, 3) : cellFrame;
    if (m_buttonType == ButtonType::switch_ || m_buttonType == ButtonType::radio) {
        // The mark is at most 14 points, shrinks to fit a short frame, and sits at the left edge,
        // centred vertically.
        double side = std::min(14.0, content.size.height);
        Rect mark(content.origin.x, content.origin.y + (content.size.height - side) / 2, side, side);
        auto path = m_buttonType == ButtonType::radio ? Path::ellipse(mark) : Path::roundedRect(mark, 3);
        // Mixed counts as on: the box fills with the accent colour and drawMark draws the dash.
        bool on = state() != ControlStateValue::off;
        context->saveGraphicsState();
        if (!isEnabled())
            context->setAlpha(context->alpha() * disabledFraction);
        context->setFillColor(on ? Color::controlAccentColor() : Color::controlBackgroundColor());
        context->fillPath(path);
        context->setStrokeColor(Color::grayColor());
        context->strokePath(path, {});
        if (on)
            drawMark(*context, mark, controlView.isFlipped());
        context->restoreGraphicsState();
        // Image and title start 4 points after the mark; the width is floored at zero for narrow
        // frames.
        content.origin.x += side + 4;
        content.size.width = std::max(0.0, content.size.width - side - 4);
    }
    auto shown = shownImage();
    // With no image to show, the layout falls back to noImage, so even an imageOnly button then
    // draws its title.
    auto position = shown ? m_imagePosition : ImagePosition::noImage;
    auto title = position == ImagePosition::imageOnly ? std::string() : shownTitle();
    Rect titleRect = content;
    if (position != ImagePosition::noImage) {
        Size imageSize = shown->size();
        Rect imageArea = content;
        // Left and leading are laid out alike, as are right and trailing. Below, above and
        // overlaps give the image the whole content and leave the title rectangle full, so the two
        // overlap.
        switch (position) {
        case ImagePosition::imageLeft:
        case ImagePosition::imageLeading:
            // The width is capped at the content: a 16-point image in 100-point content takes 16,
            // and the title starts 20 points in with 80 left.
            imageArea.size.width = std::min(content.size.width, imageSize.width);
            titleRect.origin.x += imageArea.size.width + 4;
            titleRect.size.width = std::max(0.0, titleRect.size.width - imageArea.size.width - 4);
            break;
        case ImagePosition::imageRight:
        case ImagePosition::imageTrailing:
            imageArea.size.width = std::min(content.size.width, imageSize.width);
            imageArea.origin.x = content.maxX() - imageArea.size.width;
            titleRect.size.width = std::max(0.0, titleRect.size.width - imageArea.size.width - 4);
            break;
        default:
            break;
        }
        // Disabled images are dimmed through the draw call's fraction argument, since no alpha is
        // set on the context here.
        shown->drawInRect(scaledImageRect(imageSize, imageArea, m_imageScaling), {}, CompositingOperation::sourceOver,
            isEnabled() ? 1.0 : disabledFraction, true);
    }
    if (!title.empty()) {
        auto attributes = titleAttributes();
        // White matches the accent fill, which drawWithFrame skips while lit. A default button
        // never keeps state, so lit can only mean highlighted.
        if (isDefaultButton() && !isHighlighted())
            attributes.foregroundColor = Color::whiteColor();
        auto size = sizeWithAttributes(title, attributes);
        // The line keeps titleRect's width and is centred vertically by the measured height;
        // horizontal placement comes from the attributes' alignment.
        Rect line(titleRect.origin.x, titleRect.origin.y + (titleRect.size.height - size.height) / 2,
            titleRect.size.width, size.height);
        drawInRect(title, line, attributes);
    }
    (void)controlView;
}

Button::Button()
    : Button(Rect {})
{
}

Button::Button(const Rect& frame)
    : Control(frame, std::make_shared<ButtonCell>())
{
}

Button::Button(const Coder& coder)
    : Control(coder, std::make_shared<ButtonCell>())
{
}

// A null cell from a subclass is replaced by a new ButtonCell, so every constructor leaves the
// control holding a ButtonCell.
Button::Button(const Rect& frame, std::shared_ptr<ButtonCell> cell)
    : Control(frame, cell ? std::move(cell) : std::make_shared<ButtonCell>())
{
}

Button::Button(const Coder& coder, std::shared_ptr<ButtonCell> cell)
    : Control(coder, cell ? std::move(cell) : std::make_shared<ButtonCell>())
{
}

ButtonCell& Button::buttonCell() const
{
    // The unchecked cast relies on each constructor having installed a ButtonCell.
    return static_cast<ButtonCell&>(*cell());
}

void Button::setButtonType(ButtonType type)
{
    buttonCell().setButtonType(type);
    // The cell's own setters only store values, so each Button setter also requests a redraw.
    setNeedsDisplay(true);
}

void Button::setBezelStyle(BezelStyle style)
{
    buttonCell().setBezelStyle(style);
    setNeedsDisplay(true);
}

void Button::setBordered(bool bordered)
{
    buttonCell().setBordered(bordered);
    setNeedsDisplay(true);
}

void Button::setTitle(std::string title)
{
    buttonCell().setTitle(std::move(title));
    setNeedsDisplay(true);
}

void Button::setAlternateTitle(std::string title)
{
    buttonCell().setAlternateTitle(std::move(title));
    setNeedsDisplay(true);
}

void Button::setImage(std::shared_ptr<Image> image)
{
    auto& cell = buttonCell();
    bool hadImage = cell.image() != nullptr;
    cell.setImage(std::move(image));
    // A button that gains its first image shows it above an empty title, as an image button.
    if (!hadImage && cell.image() && cell.imagePosition() == ImagePosition::noImage)
        cell.setImagePosition(title().empty() ? ImagePosition::imageOnly : ImagePosition::imageLeft);
    setNeedsDisplay(true);
}

void Button::setAlternateImage(std::shared_ptr<Image> image)
{
    buttonCell().setAlternateImage(std::move(image));
    setNeedsDisplay(true);
}

void Button::setImagePosition(ImagePosition position)
{
    buttonCell().setImagePosition(position);
    setNeedsDisplay(true);
}

void Button::setImageScaling(ImageScaling scaling)
{
    buttonCell().setImageScaling(scaling);
    setNeedsDisplay(true);
}

void Button::clickDidFinish()
{
    auto type = buttonType();
    // Radio is handled before keepsState because nextState would turn an on radio button off. A
    // click always leaves a radio button on.
    if (type == ButtonType::radio) {
        setState(ControlStateValue::on);
        // Radio buttons of one superview that share an action form a group: one is on.
        if (auto parent = superview())
            for (auto& sibling : parent->subviews()) {
                auto other = std::dynamic_pointer_cast<Button>(sibling);
                // Non-buttons, other kinds, and radio buttons with a different action are left
                // alone, so several groups can share one superview.
                if (other && other.get() != this && other->buttonType() == ButtonType::radio
                    && other->action() == action())
                    other->setState(ControlStateValue::off);
            }
        return;
    }
    // Momentary kinds keep their state; the others advance by nextState, e.g. on, off, mixed, on
    // when mixed is allowed.
    if (keepsState(type))
        setState(cell()->nextState());
}

bool Button::performKeyboardClick()
{
    performClick();
    return true;
}

bool Button::performKeyEquivalent(const Event& event)
{
    const auto& key = keyEquivalent();
    // With no key, while disabled or when hidden, the event is passed on unchanged.
    if (key.empty() || !isEnabled() || isHiddenOrHasHiddenAncestor())
        return View::performKeyEquivalent(event);
    // Both sides are lower-cased byte by byte, so "S" matches "s"; bytes outside ASCII compare as
    // they are.
    auto lower = [](std::string text) {
        for (auto& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const auto relevant
        = ModifierFlags::shift | ModifierFlags::control | ModifierFlags::option | ModifierFlags::command;
    bool keyMatches = lower(event.charactersIgnoringModifiers()) == lower(key);
    // Only these four modifiers are compared, so other event flags do not block a match. Shift
    // must still agree: command-shift-s does not match "s" with command alone.
    bool flagsMatch = (event.modifierFlags() & relevant) == (keyEquivalentModifierMask() & relevant);
    if (keyMatches && flagsMatch) {
        performClick();
        return true;
    }
    return View::performKeyEquivalent(event);
}

} // namespace platform
