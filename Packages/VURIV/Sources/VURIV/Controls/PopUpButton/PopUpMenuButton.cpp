/*
 * Draws a control that drops a menu, built from layers: a background, a disclosure indicator, text
 * and an image, all added in initialize. update recomputes the selection highlight, indicator
 * colour and position, title and tooltip, then places the text and image; text and image placement
 * both depend on the indicator's frame and on hasTitle. mouseDown can send the action and then
 * pops the attached menu up beneath the button, installing the button as the menu's delegate.
 * menuWillOpen and menuDidClose then flip the state, which drives the background, the indicator
 * and the alternate image. Selector strings reach these methods through performAction.
 */
#include "VURIV/Controls/PopUpButton/PopUpMenuButton.hpp"

#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Appearance/UIConstants.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/Graphics/Font.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/MenuExtensions.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include <algorithm>

namespace VURIV {

using namespace platform;
using Key = QRVKUI::ComponentColor::Key;

namespace {

    bool isBlank(const std::string& text)
    {
        // Empty text counts as blank, since all_of is true on an empty range; the cast to unsigned
        // char keeps isspace defined for bytes above 127.
        return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    }

} // namespace

// Construction ------------------------------------------------------------------------------------

PopUpMenuButton::PopUpMenuButton(std::string title)
    : LayerControl(Rect(0, 0, 100, 20))
    , m_backgroundLayer(std::make_shared<MUVStateBackgroundLayer>())
    , m_textLayer(std::make_shared<QRVKUI::ActionCATextLayer>())
    , m_stateDisclosureLayer(std::make_shared<VerticalDisclosureIndicatorLayer>())
    , m_colors(std::make_shared<MUVComponentColor>())
    , m_title(std::move(title))
    , m_imageSize(UIConstants::smallImageSize)
{
    // All four constructors build the same layers before initialize.
    initialize();
}

PopUpMenuButton::PopUpMenuButton(MUVUtils::ButtonImageState imageState)
    : LayerControl(Rect(0, 0, 100, 20))
    , m_backgroundLayer(std::make_shared<MUVStateBackgroundLayer>())
    , m_textLayer(std::make_shared<QRVKUI::ActionCATextLayer>())
    , m_stateDisclosureLayer(std::make_shared<VerticalDisclosureIndicatorLayer>())
    , m_colors(std::make_shared<MUVComponentColor>())
    , m_imageState(std::move(imageState))
    , m_imageSize(UIConstants::smallImageSize)
{
    initialize();
}

PopUpMenuButton::PopUpMenuButton(const Rect& frame)
    : LayerControl(frame)
    , m_backgroundLayer(std::make_shared<MUVStateBackgroundLayer>())
    , m_textLayer(std::make_shared<QRVKUI::ActionCATextLayer>())
    , m_stateDisclosureLayer(std::make_shared<VerticalDisclosureIndicatorLayer>())
    , m_colors(std::make_shared<MUVComponentColor>())
    , m_imageSize(UIConstants::smallImageSize)
{
    initialize();
}

PopUpMenuButton::PopUpMenuButton(const Coder& coder)
    : LayerControl(coder)
    , m_backgroundLayer(std::make_shared<MUVStateBackgroundLayer>())
    , m_textLayer(std::make_shared<QRVKUI::ActionCATextLayer>())
    , m_stateDisclosureLayer(std::make_shared<VerticalDisclosureIndicatorLayer>())
    , m_colors(std::make_shared<MUVComponentColor>())
    , m_imageSize(UIConstants::smallImageSize)
{
    // A missing title becomes empty, and each missing flag keeps the member's default.
    m_title = coder.decodeString("title").value_or("");
    if (auto value = coder.decodeString("defaultValue"))
        m_defaultValue = *value;
    m_multipleSelection = coder.decodeBool("multipleSelection").value_or(m_multipleSelection);
    m_allowsHighlight = coder.decodeBool("allowsHighlight").value_or(m_allowsHighlight);
    m_drawsBackground = coder.decodeBool("drawsBackground").value_or(m_drawsBackground);
    m_showSelectedImage = coder.decodeBool("showSelectedImage").value_or(m_showSelectedImage);
    if (auto image = coder.decodeImage("image"))
        m_imageState.setImage(image);
    if (auto image = coder.decodeImage("alternateImage"))
        m_imageState.setAlternateImage(image);
    // Runs after decoding, so its update uses the decoded flags and images.
    initialize();
}

PopUpMenuButton::~PopUpMenuButton()
{
    // Clears the menu's delegate, the action and the target, so nothing calls back into a button
    // being destroyed.
    m_actionMenuItem = nullptr;
    if (menu())
        menu()->setDelegate(nullptr);
    View::setMenu(nullptr);
    setAction("");
    setTarget(nullptr);
}

void PopUpMenuButton::initialize()
{
    // The action fires on the mouse going down, not up.
    sendActionOn(EventMask::of(EventType::leftMouseDown));
    setWantsLayer(true);
    LayerControl::setEnabled(true);
    setTranslatesAutoresizingMaskIntoConstraints(false);
    m_backgroundLayer->setColors(m_colors);
    // The sublayers are added in order, from bottom to top: background, indicator, text, image.
    layer()->addSublayer(m_backgroundLayer);
    layer()->addSublayer(m_stateDisclosureLayer);
    layer()->addSublayer(m_textLayer);
    layer()->addSublayer(imageLayer());
    update();
    // Ends in the off state, which shows the normal image.
    setState(ControlStateValue::off);
}

const std::shared_ptr<QRVKUI::ActionCALayer>& PopUpMenuButton::imageLayer()
{
    // Created on first use; initialize asks for it, so it exists once construction ends.
    if (!m_imageLayer) {
        m_imageLayer = std::make_shared<QRVKUI::ActionCALayer>();
        m_imageLayer->setContentsGravity(ContentsGravity::resizeAspectFill);
        m_imageLayer->setFrame(Rect(Point(), UIConstants::smallImageSize));
    }
    return m_imageLayer;
}

std::shared_ptr<MenuDelegate> PopUpMenuButton::selfDelegate()
{
    // Nothing while the button is not shared yet (inside a constructor).
    return std::dynamic_pointer_cast<MenuDelegate>(weak_from_this().lock());
}

// Properties --------------------------------------------------------------------------------------

void PopUpMenuButton::setColors(std::shared_ptr<QRVKUI::ComponentColor> colors)
{
    // The new colours are shared with the background layer, and the text colour is re-read.
    m_colors = std::move(colors);
    m_backgroundLayer->setColors(m_colors);
    layoutText();
}

void PopUpMenuButton::setTitle(std::string title)
{
    m_title = std::move(title);
    layoutText();
    // The tooltip follows the title.
    setToolTip(m_title);
}

void PopUpMenuButton::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    m_backgroundLayer->setHidden(!draws);
}

void PopUpMenuButton::setPadding(double padding)
{
    m_padding = padding;
    // layoutImage uses the padding as the image's left edge.
    update();
}

void PopUpMenuButton::showImage(const std::shared_ptr<Image>& image)
{
    // Changes only the contents; size and position are left to layoutImage.
    imageLayer()->setContents(image);
}

void PopUpMenuButton::setImageState(MUVUtils::ButtonImageState state)
{
    m_imageState = std::move(state);
    // Shows the normal image whatever the current state; only setState chooses the alternate.
    showImage(m_imageState.image());
    update();
}

void PopUpMenuButton::setImage(std::shared_ptr<Image> image)
{
    m_imageState.setImage(std::move(image));
    showImage(m_imageState.image());
    update();
}

void PopUpMenuButton::setAlternateImage(std::shared_ptr<Image> image)
{
    m_imageState.setAlternateImage(std::move(image));
    showImage(m_imageState.image());
    update();
}

bool PopUpMenuButton::hasTitle() const
{
    // A detached or hidden text layer has no title; layoutText hides it when the text width is 5
    // or less.
    if (!m_textLayer->superlayer() || m_textLayer->isHidden())
        return false;
    auto* text = std::get_if<std::string>(&m_textLayer->string());
    // Layer content of any type other than std::string counts as a title.
    if (!text)
        return true;
    return !isBlank(*text);
}

void PopUpMenuButton::setState(ControlStateValue state)
{
    LayerControl::setState(state);
    // Guards against a button without its background layer.
    if (!m_backgroundLayer)
        return;
    m_backgroundLayer->setState(state);
    // m_menuVisible follows the state, and the indicator's alpha reads it.
    m_menuVisible = state == ControlStateValue::on;
    m_stateDisclosureLayer->setState(state);
    // On shows the alternate image and off shows the normal one; if that image is null, the
    // previous contents stay.
    if (auto image = state == ControlStateValue::on ? m_imageState.alternateImage() : m_imageState.image())
        imageLayer()->setContents(image);
}

void PopUpMenuButton::setBackgroundColor(std::optional<Color> color)
{
    m_storedBackgroundColor = color;
    if (!color) {
        LayerControl::setBackgroundColor(std::nullopt);
        return;
    }
    // The background layer paints it, in both states.
    LayerControl::setBackgroundColor(std::nullopt);
    auto colors = m_backgroundLayer->colors();
    auto pair = colors->get(Key::background);
    pair.unselected = *color;
    colors->set(Key::background, pair);
    pair.selected = *color;
    colors->set(Key::background, pair);
    m_backgroundLayer->setColors(colors);
}

void PopUpMenuButton::setEnabled(bool enabled)
{
    LayerControl::setEnabled(enabled);
    // A disabled button is drawn at half opacity.
    setAlphaValue(enabled ? 1.0 : 0.5);
}

// Look --------------------------------------------------------------------------------------------

void PopUpMenuButton::update()
{
    QRVKUtils::setFrameSize(*m_backgroundLayer, frame().size);
    m_backgroundLayer->setHidden(!m_drawsBackground);
    // hasSelection is virtual, so subclasses decide what counts as selected.
    m_backgroundSelected = hasSelection();
    updateStateDisclosureLayer();
    layoutText();
    if (m_allowsHighlight)
        m_backgroundLayer->setState(m_backgroundSelected ? ControlStateValue::on : ControlStateValue::off);
    const std::string shown = combinedTitle();
    // setTitle also sets the tooltip, so both flags may write it.
    if (m_selectionUpdatesButtonTitle)
        setTitle(shown);
    if (m_selectionUpdatesToolTip)
        setToolTip(shown);
    // The indicator and the text are placed again after the title may have changed; the image is
    // placed between those passes.
    updateStateDisclosureLayer();
    layoutImage();
    layoutText();
}

void PopUpMenuButton::layoutText()
{
    // A detached text layer is left untouched.
    if (!m_textLayer->superlayer())
        return;
    auto font = this->font();
    if (!font)
        font = QRVKUtils::smallSystemFont();
    const double h = font->boundingRectForFont().height();
    double x = 7;
    // When the image is shown, the text starts 7 points after the image's right edge.
    if (m_showSelectedImage && m_imageState.image())
        x = imageLayer()->frame().maxX() + 7;
    const double width = frame().width();
    // This reduces to the indicator's x − x − 2. For a 100-wide button with the indicator at 86
    // and x = 7, w = 77.
    const double w = (width - x) - (width - m_stateDisclosureLayer->frame().origin.x) - 2;
    m_textLayer->setHidden(w <= 5);
    if (w <= 5)
        return;
    std::string text = m_title;
    // An empty title falls back to the menu's title.
    if (m_title.empty() && menu())
        text = menu()->title();
    m_textLayer->setFrame(Rect(x, frame().height() * 0.5 - h * 0.5, w, h));
    QRVKUtils::centerVerticalInSuperlayer(*m_textLayer);
    m_textLayer->setFont(font);
    m_textLayer->setFontSize(font->pointSize());
    m_textLayer->setTruncationMode(TextLayerTruncationMode::end);
    m_textLayer->setAlignmentMode(TextLayerAlignmentMode::left);
    auto pair = m_colors->get(Key::text);
    // The selected text colour is used only when highlighting is allowed and something is
    // selected.
    m_textLayer->setForegroundColor(m_allowsHighlight && hasSelection() ? pair.selected : pair.unselected);
    m_textLayer->setBackgroundColor(std::nullopt);
    m_textLayer->setString(text);
}

void PopUpMenuButton::layoutImage()
{
    auto& image = imageLayer();
    if (!image->superlayer())
        return;
    QRVKUtils::setFrameSize(*image, m_imageSize);
    const bool indicatorShown = m_stateDisclosureLayer->superlayer() && !m_stateDisclosureLayer->isHidden();
    // With neither a title nor an indicator showing, the image is centred in the button.
    if (!hasTitle() && !indicatorShown) {
        QRVKUtils::centerInSuperlayer(*image);
        return;
    }
    QRVKUtils::setFrameOrigin(*image, Point(m_padding, image->frame().origin.y));
    QRVKUtils::centerVerticalInSuperlayer(*image);
}

void PopUpMenuButton::updateStateDisclosureLayer()
{
    auto pair = m_colors->get(Key::text);
    auto color = m_allowsHighlight && hasSelection() ? pair.selected : pair.unselected;
    // The indicator is opaque while the menu is visible and at 0.7 alpha otherwise.
    m_stateDisclosureLayer->setStrokeColor(color.withAlphaComponent(m_menuVisible ? 1.0 : 0.7));
    updateStateDisclosurePosition();
}

void PopUpMenuButton::updateStateDisclosurePosition()
{
    const Size button = frame().size;
    const Size indicator = m_stateDisclosureLayer->frame().size;
    const bool imageShowing
        = m_imageLayer && m_imageLayer->superlayer() && !m_imageLayer->isHidden() && m_imageState.image();
    const double x
        = hasTitle() || imageShowing ? button.width - indicator.width - 6 : button.width * 0.5 - indicator.width * 0.5;
    const double y = button.height * 0.5 - indicator.height * 0.5;
    QRVKUtils::setFrameOrigin(*m_stateDisclosureLayer, Point(x, y));
    // Hidden when the button is narrower than twice the indicator, for example under 16 for the
    // 8-point indicator.
    m_stateDisclosureLayer->setHidden(button.width < 2 * indicator.width);
}

void PopUpMenuButton::createStateDisclosureLayer()
{
    // The indicator's size is fixed at 8 × 4 here.
    QRVKUtils::setFrameSize(*m_stateDisclosureLayer, Size(8, 4));
    updateStateDisclosurePosition();
}

// Menu delegate, frame and mouse -------------------------------------------------------------------

void PopUpMenuButton::menuWillOpen(Menu&)
{
    m_menuVisible = true;
    setState(ControlStateValue::on);
}

void PopUpMenuButton::menuDidClose(Menu&)
{
    m_menuVisible = false;
    setState(ControlStateValue::off);
}

void PopUpMenuButton::awakeFromNib()
{
    LayerControl::awakeFromNib();
    update();
}

void PopUpMenuButton::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    // Skips update while the background layer does not exist yet.
    if (m_backgroundLayer)
        update();
}

void PopUpMenuButton::mouseDown(const Event& event)
{
    // A disabled button ignores clicks entirely.
    if (!isEnabled())
        return;
    // The action is sent only when enabled for mouse-down, named, and aimed at a target.
    if (m_sendsActionOnMouseDown && !action().empty())
        if (auto target = this->target())
            sendAction(action(), target);
    if (!menu())
        return;
    // The menu's wait below may outlive every other holder of the button.
    auto self = shared_from_this();
    // An existing delegate is kept; selfDelegate may yield null, for example while the button is
    // not yet shared.
    if (!menu()->delegate())
        menu()->setDelegate(selfDelegate());
    auto menu = this->menu();
    // The menu is at least as wide as the button it drops from, for this showing only.
    const double ownMinimum = menu->minimumWidth();
    // A 120-wide button with an 80-point menu minimum shows the menu at 120; the next lines
    // restore 80.
    menu->setMinimumWidth(std::max(ownMinimum, bounds().width()));
    // The current choice opens highlighted, as a drop-down list's does.
    menu->setItemHighlightedOnOpen(selectedItem());
    QRVKUtils::popUpContextMenuBeneath(menu, event, *this);
    menu->setMinimumWidth(ownMinimum);
    // Refreshes the look after the menu closes.
    update();
}

// Selectors ---------------------------------------------------------------------------------------

bool PopUpMenuButton::respondsToAction(const std::string& selector) const
{
    // Every selector named here is handled below rather than by the base control.
    static const char* const selectors[] = { menuActionSelector, "selectWithItem:", "selectNone", "removeAllItems",
        "update", "updateStateDisclosureLayer", "updateStateDisclosurePosition", "createStateDisclosureLayer" };
    for (auto* name : selectors)
        if (selector == name)
            return true;
    return LayerControl::respondsToAction(selector);
}

bool PopUpMenuButton::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == menuActionSelector || selector == "selectWithItem:") {
        // Both selectors take a menu item as their sender.
        auto item = senderAs<MenuItem>(sender);
        if (selector == menuActionSelector)
            menuAction(item);
        else
            select(item);
        return true;
    }
    if (selector == "selectNone")
        selectNone();
    else if (selector == "removeAllItems")
        removeAllItems();
    else if (selector == "update")
        update();
    else if (selector == "updateStateDisclosureLayer")
        updateStateDisclosureLayer();
    else if (selector == "updateStateDisclosurePosition")
        updateStateDisclosurePosition();
    else if (selector == "createStateDisclosureLayer")
        createStateDisclosureLayer();
    else
        return LayerControl::performAction(selector, sender);
    return true;
}

} // namespace VURIV
