/*
 * Holds popover pop-ups as equal segments of a divided pill, with a reset button that can sit at
 * the right end. make or awakeFromNib runs createInterface once, after the group is shared. insert
 * and remove keep the button list, divider count and layout in step, and insert clears each
 * button's unselected background. The reset button's "reset:" action comes back through
 * performAction and is passed to the owner as one event.
 */
#include "VURIV/Controls/PopUpButton/MultipleSelectButtonGroup.hpp"

#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/Controls/PopUpButton/PopoverPopUpButton.hpp"

#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"

#include <algorithm>

namespace VURIV {

using namespace platform;
using Key = QRVKUI::ComponentColor::Key;

std::shared_ptr<MultipleSelectButtonGroup> MultipleSelectButtonGroup::make(
    const std::vector<std::shared_ptr<PopoverPopUpButton>>& buttons)
{
    // The group is made and its interface created before the buttons are inserted.
    auto group = make(Rect(0, 0, 300, 30));
    group->insert(buttons);
    return group;
}

std::shared_ptr<MultipleSelectButtonGroup> MultipleSelectButtonGroup::make(const Rect& frame)
{
    auto group = std::make_shared<MultipleSelectButtonGroup>(frame);
    group->createInterface();
    return group;
}

MultipleSelectButtonGroup::MultipleSelectButtonGroup(const Rect& frame)
    : HorizontalDividedPillView(frame)
    , m_resetButton(std::make_shared<PanelButton>(PanelButton::Kind::close))
{
}

MultipleSelectButtonGroup::MultipleSelectButtonGroup(const Coder& coder)
    : HorizontalDividedPillView(coder)
    , m_resetButton(std::make_shared<PanelButton>(PanelButton::Kind::close))
{
}

MultipleSelectButtonGroup::~MultipleSelectButtonGroup()
{
    // The reset button stops sending actions to a group that is going away.
    m_resetButton->setTarget(nullptr);
}

void MultipleSelectButtonGroup::awakeFromNib()
{
    HorizontalDividedPillView::awakeFromNib();
    createInterface();
}

void MultipleSelectButtonGroup::createInterface()
{
    // The reset button and its target need the group shared: made once, by make or awakeFromNib.
    if (m_interfaceCreated)
        return;
    m_interfaceCreated = true;
    setEnabled(true);
    setFont(QRVKUtils::smallSystemFont());
    addSubview(m_resetButton);
    m_resetButton->setTarget(shared_from_this());
    m_resetButton->setAction("reset:");
    if (m_allowResetButton) {
        // The button is added even when allowed, but it starts hidden until
        // setShowResetButton(true).
        m_showResetButton = false;
        m_resetButton->setHidden(true);
        relayoutButtons();
    }
}

void MultipleSelectButtonGroup::setAllowResetButton(bool allow)
{
    m_allowResetButton = allow;
    if (!allow)
        m_resetButton->removeFromSuperview();
}

void MultipleSelectButtonGroup::setShowResetButton(bool show)
{
    if (!m_allowResetButton)
        return;
    m_showResetButton = show;
    m_resetButton->setHidden(!show);
    relayoutButtons();
}

void MultipleSelectButtonGroup::setButtons(std::vector<std::shared_ptr<PopoverPopUpButton>> buttons)
{
    m_buttons = std::move(buttons);
    // There is one divider between each pair of buttons; an empty list passes -1.
    setDividerCount(int(m_buttons.size()) - 1);
}

void MultipleSelectButtonGroup::insert(const std::shared_ptr<PopoverPopUpButton>& button)
{
    insert(std::vector { button });
}

void MultipleSelectButtonGroup::insert(const std::vector<std::shared_ptr<PopoverPopUpButton>>& buttons)
{
    // The buttons go into a new list so that setButtons updates the divider count.
    auto all = m_buttons;
    all.insert(all.end(), buttons.begin(), buttons.end());
    setButtons(std::move(all));
    for (auto& button : buttons) {
        addSubview(button);
        auto background = button->colors()->get(Key::background);
        // Only the unselected color is cleared, so the pill shows through idle buttons while the
        // selected color stays.
        background.unselected = Color::clearColor();
        button->colors()->set(Key::background, background);
    }
    relayoutButtons();
}

void MultipleSelectButtonGroup::remove(const std::shared_ptr<PopoverPopUpButton>& button)
{
    // Walking backwards keeps the indexes still to be visited valid after an erase. Each match is
    // removed and laid out again.
    for (std::size_t i = m_buttons.size(); i-- > 0;) {
        if (m_buttons[i] != button)
            continue;
        button->removeFromSuperview();
        auto all = m_buttons;
        all.erase(all.begin() + std::ptrdiff_t(i));
        setButtons(std::move(all));
        relayoutButtons();
    }
}

void MultipleSelectButtonGroup::reset()
{
    if (m_eventHandler)
        m_eventHandler(Event::reset);
}

void MultipleSelectButtonGroup::setEnabled(bool enabled)
{
    HorizontalDividedPillView::setEnabled(enabled);
    for (auto& button : m_buttons)
        button->setEnabled(isEnabled());
}

void MultipleSelectButtonGroup::setFrameSize(const Size& size)
{
    HorizontalDividedPillView::setFrameSize(size);
    relayoutButtons();
}

void MultipleSelectButtonGroup::relayoutButtons()
{
    // With width 300, padding 5, three buttons and a shown 16-wide reset button, reserved is 26
    // and each segment is (300 - 36) / 3 = 88, so each button starts 93 points after the last.
    const double reserved = showResetButton() ? m_resetButton->frame().width() + 2 * m_padding : 0;
    const double n = double(m_buttons.size());
    // No buttons: an unbounded segment, so only the reset button is placed.
    const double segment = (frame().width() - (reserved + m_padding * n - m_padding)) / n;
    // The negated test also rejects a NaN segment. A segment too narrow leaves every button, the
    // reset button too, where it was.
    if (!(minimumSegmentWidth() < segment))
        return;
    const double height = frame().height() - 2 * margin();
    double x = margin();
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        auto& button = m_buttons[i];
        // Each button's tag is its index in the group.
        button->setTag(int(i));
        button->setFont(font());
        button->setFrameSize(Size(segment, height));
        QRVKUtils::centerVerticalInSuperview(*button);
        button->setFrameOrigin({ x, button->frame().minY() });
        x += segment + m_padding;
    }
    QRVKUtils::centerVerticalInSuperview(*m_resetButton);
    // The reset button is placed at the right end even while hidden.
    m_resetButton->setFrameOrigin(
        { frame().width() - m_padding - m_resetButton->frame().width(), m_resetButton->frame().minY() });
    updateLayer();
}

bool MultipleSelectButtonGroup::respondsToAction(const std::string& selector) const
{
    // The group answers the reset button's action itself.
    return selector == "reset:" || HorizontalDividedPillView::respondsToAction(selector);
}

bool MultipleSelectButtonGroup::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == "reset:") {
        reset();
        return true;
    }
    return HorizontalDividedPillView::performAction(selector, sender);
}

} // namespace VURIV
