/*
 * Draws a button entirely with layers and repaints them as its state and settings change. Every
 * constructor builds the same layer tree through initialize, then applies its own sizing or
 * decoded title. State-driven looks (title colour, chevron state, per-state image, background) all
 * go through updateFromStateChange. Most setters store a value and then call updateLayer for the
 * geometry pass. The ComponentColor behind m_colors is written in place by initialize and
 * setIsEmphasized, so anything else holding the same pointer sees those writes.
 */
#include "VURIV/Buttons/GradientButton/GradientButton.hpp"

#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

namespace VURIV {

using namespace platform;
using Key = QRVKUI::ComponentColor::Key;
using MUVUtils::MUVColor;

namespace {

    // Only the starting colour of a new text layer; initialize replaces it with the unselected
    // text colour before the button is shown.
    const Color titleGrey = Color::sRGB(0.83137256, 0.83137256, 0.85882354, 1);

    // Copies the list, keeping its order, with each colour given the alpha value; an empty list
    // gives an empty list.
    std::vector<Color> withAlpha(const std::vector<Color>& colors, double alpha)
    {
        std::vector<Color> out;
        out.reserve(colors.size());
        for (const auto& colour : colors)
            out.push_back(colour.withAlphaComponent(alpha));
        return out;
    }

} // namespace

Size GradientButton::defaultSize { 100, 40 };

std::vector<Color>& GradientButton::defaultColors()
{
    static std::vector<Color> colors { Color::sRGB(0.2901961, 0.2901961, 0.2901961),
        Color::sRGB(0.24313727, 0.24313727, 0.24313727), Color::sRGB(0.20392156, 0.20392156, 0.20392156) };
    return colors;
}

// Called by the member initializer, so each button gets its own text layer: empty string, small
// system font, left-aligned, bottom-left gravity, truncated at the end.
std::shared_ptr<QRVKUI::ActionCATextLayer> GradientButton::makeTextLayer()
{
    return QRVKUI::ActionCATextLayer::basicTextLayer("", QRVKUtils::smallSystemFont(), titleGrey,
        TextLayerAlignmentMode::left, ContentsGravity::bottomLeft, TextLayerTruncationMode::end);
}

// Taken once, from defaultColors as they stand when the first button needs them.
const std::vector<Color>& GradientButton::defaultGradientColors()
{
    static const std::vector<Color> colors = withAlpha(defaultColors(), 0.85);
    return colors;
}

// Members are already at their defaults here, so an absent image state or image size keeps the
// default. The title goes straight into m_title; initialize then pushes it to the text layer
// through updateTitle.
GradientButton::GradientButton(std::string title, ButtonType buttonType, std::optional<Size> size,
    std::optional<MUVUtils::ButtonImageState> imageState, std::optional<Size> imageSize,
    InteriorAlignment interiorAlignment, EdgeInsets insets)
    : LayerControl(Rect(Point(), size.value_or(defaultSize)))
    , m_buttonType(buttonType)
    , m_title(std::move(title))
    , m_interiorAlignment(interiorAlignment)
    , m_insets(insets)
{
    if (imageState)
        m_imageState = std::move(*imageState);
    if (imageSize)
        m_imageSize = *imageSize;
    initialize();
}

// The size is set again after initialize so the minimum-size rule and the geometry pass run once
// the layers exist.
GradientButton::GradientButton(const Rect& frame)
    : LayerControl(frame)
{
    initialize();
    setFrameSize(frame.size);
}

// Only the "title" key is read here; if it is absent, the empty default title stays.
GradientButton::GradientButton(const Coder& coder)
    : LayerControl(coder)
{
    initialize();
    setAlignment(TextAlignment::center);
    if (auto title = coder.decodeString("title"))
        setTitle(*title);
    updateLayer();
}

void GradientButton::initialize()
{
    setWantsLayer(true);
    setUsesSingleLineMode(true);
    // Code may show the mixed state; clicks never produce it.
    cell()->setAllowsMixedState(true);
    layer()->setMasksToBounds(true);

    // Background at the bottom, then image, then text on top; the gradient sits inside the
    // background layer, and the accent outline sits inside the gradient.
    layer()->addSublayer(m_backgroundLayer);
    m_backgroundLayer->addSublayer(m_gradientLayer);
    layer()->addSublayer(m_imageLayer);
    layer()->addSublayer(m_textLayer);
    m_gradientLayer->addSublayer(m_accentLayer);

    // The first colour sits at start point (0, 1) and the last at (0, 0), so the gradient runs
    // vertically.
    m_gradientLayer->setStartPoint({ 0, 1 });
    m_gradientLayer->setEndPoint({ 0, 0 });
    m_gradientLayer->setMasksToBounds(true);
    m_gradientLayer->setCornerRadius(UIConstants::componentCornerRadiusSmall);
    m_accentLayer->setLineWidth(2);
    m_imageLayer->setContentsGravity(ContentsGravity::resizeAspect);
    m_imageLayer->setMasksToBounds(true);

    // Shows the default gradient. The background pair is built from the selected text colour at
    // alpha 0.7 and from clear, and written into this button's own colour object.
    update(m_gradientColors);
    const auto text = m_colors->get(Key::text);
    m_colors->set(Key::background, { text.selected.withAlphaComponent(0.7), Color::clearColor() });
    m_textLayer->setForegroundColor(text.unselected);
    applyTitleAlignment();
    updateFromStateChange();
    updateTitle();
}

// Requires all three: the layer is attached, it is not hidden (see setShowImage), and a normal
// image is set; an alternate image alone does not count.
bool GradientButton::isImageVisible() const
{
    return m_imageLayer->superlayer() && !m_imageLayer->isHidden() && m_imageState.image();
}

bool GradientButton::hasTitle() const
{
    return m_textLayer->superlayer() && !m_textLayer->isHidden() && !title().empty();
}

// For example, center with a visible image gives left, so the title sits beside the image; center
// without one gives center; centerStacked always gives center; every left variant gives left.
void GradientButton::applyTitleAlignment()
{
    TextLayerAlignmentMode mode = TextLayerAlignmentMode::left;
    if (m_interiorAlignment == InteriorAlignment::center)
        mode = isImageVisible() ? TextLayerAlignmentMode::left : TextLayerAlignmentMode::center;
    else if (m_interiorAlignment == InteriorAlignment::centerStacked)
        mode = TextLayerAlignmentMode::center;
    m_textLayer->setAlignmentMode(mode);
}

void GradientButton::updateTitle()
{
    m_textLayer->setString(title());
    applyTitleAlignment();
    setToolTip(title());
    updateLayer();
}

void GradientButton::update(const std::vector<Color>& colors)
{
    if (colors.size() < 2)
        return;
    m_gradientLayer->setColors(colors);
    const Color accent = QRVKUtils::darker(colors.back(), 0.2).withAlphaComponent(0.5);
    m_accentLayer->setStrokeColor(accent);
    if (m_stateDisclosureLayer)
        m_stateDisclosureLayer->setStrokeColor(accent);
}

void GradientButton::updateFromStateChange()
{
    // Only the on state counts; mixed is painted like off.
    const bool on = state() == ControlStateValue::on;
    m_textLayer->setForegroundColor(m_colors->get(Key::text).forState(on));
    if (m_stateDisclosureLayer)
        m_stateDisclosureLayer->setState(state());
    // The image is picked per state; with none for this state the layer's contents are cleared.
    if (auto image = m_imageState[state()])
        m_imageLayer->setContents(image);
    else
        m_imageLayer->setContents(std::monostate());
    updateBackground();
    // Raw value 0: a lit type cannot show an alternate image.
    if (rawValue(m_buttonType) == 0 && m_imageState.alternateImage())
        m_buttonType = ButtonType::momentaryChange;
}

void GradientButton::updateBackground()
{
    m_backgroundLayer->setBackgroundColor(m_colors->get(Key::background).forState(state() == ControlStateValue::on));
}

void GradientButton::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    m_backgroundLayer->setHidden(!draws);
}

void GradientButton::setShowTitle(bool show)
{
    m_showTitle = show;
    m_textLayer->setHidden(!show);
}

void GradientButton::setShowImage(bool show)
{
    m_showImage = show;
    m_imageLayer->setHidden(!show);
}

// The given object is used as is and is not copied; setIsEmphasized later writes its text entry
// into that same object.
void GradientButton::setColors(std::shared_ptr<QRVKUI::ComponentColor> colors)
{
    m_colors = std::move(colors);
    updateFromStateChange();
    updateLayer();
}

void GradientButton::setGradientColors(const std::vector<Color>& colors)
{
    if (colors.empty()) {
        QRVKUtils::Log::error("Please provide 1 or more colors");
        return;
    }
    // The alpha is taken from m_backgroundAlphaValue at this moment, so changing that value later
    // does not recolour the stored list.
    m_gradientColors = withAlpha(colors, m_backgroundAlphaValue);
    update(m_gradientColors);
    updateFromStateChange();
}

void GradientButton::setImageState(MUVUtils::ButtonImageState state)
{
    m_imageState = std::move(state);
    updateFromStateChange();
    updateLayer();
}

void GradientButton::setImage(std::shared_ptr<Image> image)
{
    m_imageState.setImage(std::move(image));
    updateFromStateChange();
    updateLayer();
}

void GradientButton::setAlternateImage(std::shared_ptr<Image> image)
{
    m_imageState.setAlternateImage(std::move(image));
    updateFromStateChange();
    updateLayer();
}

void GradientButton::setImageSize(Size size)
{
    m_imageSize = size;
    updateLayer();
}

void GradientButton::setSpacing(double spacing)
{
    m_spacing = spacing;
    updateLayer();
}

void GradientButton::setTitle(std::string title)
{
    m_title = std::move(title);
    updateTitle();
}

// Only the unselected text colour changes. Either branch replaces the gradient, and turning
// emphasis off restores defaultGradientColors rather than any earlier custom list.
// setGradientColors also repaints the title colour.
void GradientButton::setIsEmphasized(bool emphasized)
{
    m_isEmphasized = emphasized;
    auto text = m_colors->get(Key::text);
    if (emphasized) {
        text.unselected = Color::sRGB(0.1254902, 0.1254902, 0.1254902);
        m_colors->set(Key::text, text);
        setGradientColors(MUVColor::buttonHighlightGradientColors());
    } else {
        text.unselected = MUVColor::textColor();
        m_colors->set(Key::text, text);
        setGradientColors(defaultGradientColors());
    }
}

void GradientButton::setState(ControlStateValue state)
{
    LayerControl::setState(state);
    // The base's constructor may set a state before the layers exist.
    if (m_textLayer)
        updateFromStateChange();
}

void GradientButton::setInteriorAlignment(InteriorAlignment alignment)
{
    m_interiorAlignment = alignment;
    applyTitleAlignment();
}

void GradientButton::setImageAlignment(ImageAlignment alignment)
{
    m_imageAlignment = alignment;
    updateLayer();
}

void GradientButton::setInsets(EdgeInsets insets)
{
    m_insets = insets;
    updateLayer();
}

void GradientButton::setIsBordered(bool bordered)
{
    m_isBordered = bordered;
    updateLayer();
}

// Hiding drops the layer, so the next show creates a new one. The hide path returns before the
// geometry pass.
void GradientButton::setShowDisclosureIndicator(bool show)
{
    m_showDisclosureIndicator = show;
    if (!show) {
        if (m_stateDisclosureLayer)
            m_stateDisclosureLayer->removeFromSuperlayer();
        m_stateDisclosureLayer = nullptr;
        return;
    }
    if (!m_stateDisclosureLayer)
        m_stateDisclosureLayer = std::make_shared<VerticalDisclosureIndicatorLayer>();
    layer()->addSublayer(m_stateDisclosureLayer);
    updateLayer();
}

// For example, with a frame 30 wide, 15 is accepted and 16 is ignored, leaving the previous radius
// in place.
void GradientButton::setCornerRadius(double radius)
{
    // The base's constructor sets its own radius before this button exists.
    if (!m_backgroundLayer || radius > frame().width() / 2)
        return;
    m_cornerRadius = radius;
    updateLayer();
}

std::shared_ptr<Font> GradientButton::font() const
{
    return m_textLayer->font();
}

void GradientButton::setFont(std::shared_ptr<Font> font)
{
    if (!font)
        return;
    LayerControl::setFont(font);
    m_textLayer->setFont(font);
    // The size is set separately because the text layer keeps its own font size next to the font.
    m_textLayer->setFontSize(font->pointSize());
    updateLayer();
}

} // namespace VURIV
