/*
 * Builds a 48 × 48 image button that carries an optional identifier, taken from the constructor
 * argument or from a coder's "id" string, and styles its background layer in initialize(). The
 * layer gets a clear stroke when unselected, a translucent secondary-colour stroke when selected,
 * a 1-wide border and the large corner radius. Mouse entry and exit switch only the background
 * layer's state, which lights the outline. A mouse down turns both the layer and the button off
 * and updates the layer before ImageButton handles the click.
 */
#include "VURIV/Controls/ThumbnailSelector/ThumbnailSelectorButton.hpp"

#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Coder.hpp"

namespace VURIV {

using namespace platform;
using Key = QRVKUI::ComponentColor::Key;

ThumbnailSelectorButton::ThumbnailSelectorButton(std::optional<std::string> id, std::shared_ptr<Image> image)
    : ImageButton(Rect { 0, 0, 48, 48 })
{
    setImage(std::move(image));
    m_id = std::move(id);
    initialize();
}

ThumbnailSelectorButton::ThumbnailSelectorButton(const Coder& coder)
    : ImageButton(coder)
{
    // A coder without an "id" string leaves the identifier absent.
    if (auto id = coder.decodeString("id"))
        m_id = *id;
    initialize();
}

void ThumbnailSelectorButton::initialize()
{
    setButtonType(ButtonType::momentaryChange);
    // Changed in place: the layer shows it at its next state change.
    auto colors = backgroundLayer()->colors();
    auto stroke = colors->get(Key::stroke);
    stroke.unselected = Color::clearColor();
    stroke.selected = MUVUtils::MUVColor::secondaryColor().withAlphaComponent(0.75);
    colors->set(Key::stroke, stroke);
    backgroundLayer()->setBorderWidth(1);
    backgroundLayer()->setCornerRadius(UIConstants::componentCornerRadiusLarge);
}

void ThumbnailSelectorButton::mouseEntered(const platform::Event&)
{
    backgroundLayer()->setState(ControlStateValue::on);
}

void ThumbnailSelectorButton::mouseExited(const platform::Event&)
{
    backgroundLayer()->setState(ControlStateValue::off);
}

void ThumbnailSelectorButton::mouseDown(const platform::Event& event)
{
    backgroundLayer()->setState(ControlStateValue::off);
    setState(ControlStateValue::off);
    updateLayer();
    ImageButton::mouseDown(event);
}

} // namespace VURIV
