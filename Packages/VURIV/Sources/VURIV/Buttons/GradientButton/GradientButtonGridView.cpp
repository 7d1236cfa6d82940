/*
 * Lays out gradient buttons in a grid and forwards their clicks. add makes the grid each button's
 * target with the "handleButton:" action. respondsToAction and performAction route that selector
 * to handleButton, which calls eventHandler. relayout gives every button the size from buttonSize
 * and places the buttons in rows from the top; setFrameSize runs it on each resize. createButton
 * only builds a styled button, so the caller must still add it and lay it out.
 */
#include "VURIV/Buttons/GradientButton/GradientButtonGridView.hpp"

#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Action.hpp"

#include <algorithm>

namespace VURIV {

using namespace platform;
using MUVUtils::MUVColor;

GradientButtonGridView::GradientButtonGridView(const Rect& frame)
    : LayerControl(frame)
{
    initialize();
}

GradientButtonGridView::GradientButtonGridView(const Coder& coder)
    : LayerControl(coder)
{
    initialize();
}

void GradientButtonGridView::initialize()
{
    setCornerRadius(UIConstants::componentCornerRadiusSmall);
    setBackgroundColor(MUVColor::backgroundDarkColor());
}

void GradientButtonGridView::setNumberOfColumns(int columns)
{
    if (columns < 1)
        return;
    m_numberOfColumns = columns;
}

// Fixed on first read: with a height of 32 it becomes 36 × 32, and later setButtonHeight calls do
// not change it.
Size GradientButtonGridView::buttonMinimumSize()
{
    if (!m_buttonMinimumSize)
        m_buttonMinimumSize = Size(36, m_buttonHeight);
    return *m_buttonMinimumSize;
}

// The width is kept within [minimum, upper] and the height is always m_buttonHeight. For example,
// W 300, margin 10, padding 4, 2 columns gives (300 − 20 − 4) / 2 = 138. At W 30, raw is 3 and
// upper is 600, so the width becomes 36.
Size GradientButtonGridView::buttonSize()
{
    const double W = frame().width();
    const double minimum = buttonMinimumSize().width;
    const double upper = minimum < W ? W : 600;
    const double raw = (W - 2 * m_margin - m_padding * (m_numberOfColumns - 1)) / m_numberOfColumns;
    // A minimum above the upper bound wins: a button is never narrower than its minimum.
    const double width = std::max(std::min(std::max(raw, minimum), upper), minimum);
    return { width, m_buttonHeight };
}

std::vector<std::shared_ptr<GradientButton>> GradientButtonGridView::buttons() const
{
    std::vector<std::shared_ptr<GradientButton>> out;
    // Subviews that are not gradient buttons are skipped.
    for (const auto& view : subviews())
        if (auto button = std::dynamic_pointer_cast<GradientButton>(view))
            out.push_back(button);
    return out;
}

void GradientButtonGridView::setEnabled(bool enabled)
{
    LayerControl::setEnabled(enabled);
    for (const auto& button : buttons())
        button->setEnabled(enabled);
}

void GradientButtonGridView::removeAll()
{
    // The list is copied first because removing views changes the subviews. Every subview goes,
    // not only the buttons.
    const auto views = subviews();
    for (const auto& view : views) {
        view->removeFromSuperview();
        if (auto control = std::dynamic_pointer_cast<Control>(view)) {
            control->setAction({});
            control->setTarget(nullptr);
        }
    }
}

void GradientButtonGridView::add(const std::shared_ptr<GradientButton>& button)
{
    addSubview(button);
    // shared_from_this needs the grid to be owned by a shared_ptr already.
    button->setTarget(shared_from_this());
    button->setAction("handleButton:");
}

void GradientButtonGridView::handleButton(const std::shared_ptr<ActionSender>& sender)
{
    auto button = senderAs<GradientButton>(sender);
    // Senders that are not gradient buttons, or a missing handler, are ignored.
    if (m_eventHandler && button)
        m_eventHandler(*button);
}

bool GradientButtonGridView::respondsToAction(const std::string& selector) const
{
    return selector == "handleButton:" || LayerControl::respondsToAction(selector);
}

bool GradientButtonGridView::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector != "handleButton:")
        return LayerControl::performAction(selector, sender);
    handleButton(sender);
    return true;
}

// Rows wrap on width, not on column count; the column count only sets the size. For example, W 300
// and height 100 with three buttons: the size is 138 × 32 and the first row is at y 58 (x 10, then
// 152). The next button would end at 294 + 138 > 300, so the row wraps and the third button lands
// at y 22. A fourth row would sit at −14 and be hidden.
void GradientButtonGridView::relayout()
{
    const auto all = buttons();
    if (all.empty())
        return;
    // Fewer buttons than columns widen them for this layout only; more buttons later get the
    // full column count again.
    const int storedColumns = m_numberOfColumns;
    if (int(all.size()) < m_numberOfColumns)
        m_numberOfColumns = int(all.size());
    const Size size = buttonSize();
    m_numberOfColumns = storedColumns;

    const double W = frame().width();
    double x = m_margin;
    double y = frame().height() - size.height - m_margin;
    for (std::size_t index = 0; index < all.size(); ++index) {
        auto& button = all[index];
        // Tags follow the subview order, so a handler can tell buttons apart by index.
        button->setTag(int(index));
        button->setFrameSize(size);
        button->setFrameOrigin({ x, y });
        button->setHidden(y <= 0);
        const double nextX = x + size.width + m_padding;
        if (W <= nextX + size.width) {
            x = m_margin;
            y -= size.height + m_padding;
        } else {
            x = nextX;
        }
    }
}

// The button starts at the current buttonSize; the next relayout resizes it anyway. The corner
// radius is set after the size, since setCornerRadius refuses any radius above half the width.
std::shared_ptr<GradientButton> GradientButtonGridView::createButton(const std::string& title,
    std::optional<MUVUtils::ButtonImageState> imageState, Size imageSize,
    GradientButton::InteriorAlignment interiorAlignment, std::optional<std::string> keyEquivalent,
    std::optional<ModifierFlags> keyEquivalentModifierMask)
{
    // Raw value 0: the lit momentary type.
    auto button = std::make_shared<GradientButton>("", *buttonTypeFromRawValue(0), buttonSize(), std::nullopt,
        imageSize, interiorAlignment, EdgeInsets { 6, 6, 6, 6 });
    button->setSpacing(8);
    button->setInsets({ 4, 8, 4, 8 });
    button->setTitle(title);
    button->setImageState(imageState.value_or(MUVUtils::ButtonImageState()));
    button->setGradientColors(MUVColor::buttonDarkGradientColors());
    button->setCornerRadius(UIConstants::componentCornerRadiusSmall);
    if (keyEquivalent)
        button->setKeyEquivalent(keyEquivalent);
    if (keyEquivalentModifierMask)
        button->setKeyEquivalentModifierMask(*keyEquivalentModifierMask);
    return button;
}

void GradientButtonGridView::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    relayout();
}

} // namespace VURIV
