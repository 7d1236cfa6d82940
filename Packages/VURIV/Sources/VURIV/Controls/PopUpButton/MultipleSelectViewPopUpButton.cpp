/*
 * Keeps the popover's toggle rows and separators in one ordered vector, m_allButtons, which drives
 * both layout and selection. addItem points each row at this pop-up with the "handleButton:"
 * action. performAction routes a row click to handleButton, which applies the single- or
 * multiple-selection rule and then calls update. update refreshes the cached selected values, lays
 * the rows out in the document view, sizes the controller's content and shows the reset button
 * while anything is on. Separators sit in m_allButtons, but buttons() skips them, so every
 * selection query and every row tag counts rows only.
 */
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpButton.hpp"

#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/Buttons/GradientButton/StringValueButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpController.hpp"
#include "VURIV/Views/MUVScrollView.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/LayoutConstraint.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Foundation/TextOperations.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>
#include <cmath>

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;
using Key = QRVKUI::ComponentColor::Key;

namespace {

    // Separators and rows share one vector, so a separator is told apart only by its dynamic type.
    bool isSeparator(const std::shared_ptr<StringValueButton>& button)
    {
        return dynamic_cast<const ButtonSeparator*>(button.get()) != nullptr;
    }

} // namespace

std::shared_ptr<MultipleSelectViewPopUpButton> MultipleSelectViewPopUpButton::make(const std::string& title)
{
    // Goes through the frame overload so the reset button gets wired, using a fixed 150 × 20
    // frame, and sets the title afterwards.
    auto button = make(Rect(0, 0, 150, 20));
    button->setTitle(title);
    return button;
}

std::shared_ptr<MultipleSelectViewPopUpButton> MultipleSelectViewPopUpButton::make(const Rect& frame)
{
    auto button = std::make_shared<MultipleSelectViewPopUpButton>(frame);
    // Only make runs this step; a pop-up built directly with a constructor has no wired reset
    // button.
    button->wireResetButton();
    return button;
}

MultipleSelectViewPopUpButton::MultipleSelectViewPopUpButton(const Rect& frame)
    : PopoverPopUpButton(frame)
{
    // Both constructors share the same setup.
    initialize();
}

MultipleSelectViewPopUpButton::MultipleSelectViewPopUpButton(const Coder& coder)
    : PopoverPopUpButton(coder)
{
    initialize();
}

MultipleSelectViewPopUpButton::~MultipleSelectViewPopUpButton()
{
    // addItem targets every row at this pop-up, so clearing the targets stops any row from sending
    // handleButton: to a pop-up being destroyed.
    for (auto& button : m_allButtons)
        button->setTarget(nullptr);
}

void MultipleSelectViewPopUpButton::initialize()
{
    m_flippedDocumentView = std::make_shared<QRVKUI::FlippedView>();
    m_controller = std::make_shared<MultipleSelectViewPopUpController>();
    setEnabled(true);
    // Options start hidden, which also makes the controller set its bottom constraint to 2;
    // relayout reads that constant as the list's bottom margin.
    m_controller->setShowOptions(false);
    setViewController(m_controller);
    // The scroll view is an interface-file outlet and may be null; in that case the document view
    // is not installed and the preferred edge stays unchanged.
    if (auto& scrollView = m_controller->scrollView()) {
        scrollView->setDocumentView(m_flippedDocumentView);
        setPreferredEdge(RectEdge::minY);
    }
}

void MultipleSelectViewPopUpButton::awakeFromNib()
{
    PopoverPopUpButton::awakeFromNib();
    // Brings layout and the reset button in line with any rows and states loaded from the nib.
    update();
}

void MultipleSelectViewPopUpButton::setMaxHeight(double height)
{
    // NaN and infinities fail isfinite, and zero or negative values are refused too; the previous
    // maximum, which relayout clamps to, stays.
    if (!std::isfinite(height) || height <= 0) {
        Log::error("Refusing the maximum height", height);
        return;
    }
    m_maxHeight = height;
}

void MultipleSelectViewPopUpButton::setDefaultButtonWidth(double width)
{
    // Only rows made later by addItem take this width; existing rows keep theirs.
    if (!std::isfinite(width) || width <= 0) {
        Log::error("Refusing the default button width", width);
        return;
    }
    m_defaultButtonWidth = width;
}

std::vector<std::shared_ptr<StringValueButton>> MultipleSelectViewPopUpButton::buttons() const
{
    std::vector<std::shared_ptr<StringValueButton>> rows;
    for (auto& button : m_allButtons)
        if (!isSeparator(button))
            rows.push_back(button);
    return rows;
}

std::vector<std::shared_ptr<StringValueButton>> MultipleSelectViewPopUpButton::selectedButtons() const
{
    std::vector<std::shared_ptr<StringValueButton>> rows;
    // Built from buttons(), so separators never count as selected.
    for (auto& button : buttons())
        if (button->state() == ControlStateValue::on)
            rows.push_back(button);
    return rows;
}

std::vector<std::string> MultipleSelectViewPopUpButton::selectedTitles()
{
    // The cache holds selectedValues(), that is, each row's value. A value equals the row's title
    // only when addItem was given no separate value.
    updateSelection();
    return m_selected.value_or(std::vector<std::string>());
}

std::vector<std::string> MultipleSelectViewPopUpButton::selectedValues() const
{
    std::vector<std::string> values;
    for (auto& button : selectedButtons())
        values.push_back(button->value());
    return values;
}

void MultipleSelectViewPopUpButton::updateSelection()
{
    // After any call the cache is engaged, though it may hold an empty vector.
    m_selected = selectedValues();
}

bool MultipleSelectViewPopUpButton::hasSelection() const
{
    // Recomputes the cache before answering, so the result follows the rows' current states even
    // if update has not run since they changed.
    const_cast<MultipleSelectViewPopUpButton*>(this)->updateSelection();
    return m_selected && !m_selected->empty();
}

void MultipleSelectViewPopUpButton::setTitle(std::string title)
{
    PopoverPopUpButton::setTitle(std::move(title));
    updateTitle();
}

void MultipleSelectViewPopUpButton::updateTitle()
{
    // The title field is an interface-file outlet and may still be null; then only the button's
    // own title changes.
    if (m_controller && m_controller->titleField())
        m_controller->titleField()->setStringValue(title());
}

void MultipleSelectViewPopUpButton::addItems(const std::vector<std::string>& titles)
{
    for (auto& title : titles) {
        // Only the exact text "-" makes a separator; " -" becomes a row.
        if (title == "-")
            addSeparator();
        else
            addItem(title);
    }
    // addSeparator lays out on its own, but addItem does not, so one final relayout covers the
    // rows.
    relayout();
}

void MultipleSelectViewPopUpButton::addSeparator()
{
    auto separator = std::make_shared<ButtonSeparator>();
    m_flippedDocumentView->addSubview(separator);
    m_allButtons.push_back(separator);
    relayout();
}

std::shared_ptr<StringValueButton> MultipleSelectViewPopUpButton::addItem(
    const std::string& title, const std::shared_ptr<Image>& image, const std::optional<std::string>& value)
{
    // The tag is the number of rows already present, with separators excluded. Rows A, separator,
    // B get tags 0 and 1, and a later C gets 2. Tags follow insertion and do not change when sort
    // reorders.
    const auto tag = int(buttons().size());
    auto row = std::make_shared<StringValueButton>("", ButtonType::toggle, Size(m_defaultButtonWidth, 22), std::nullopt,
        UIConstants::smallImageSize, GradientButton::InteriorAlignment::leftCenter, EdgeInsets { 5, 5, 5, 5 });
    row->setTag(tag);
    // The small corner radius is applied only if it is at most half the row height (11 for a
    // 22-point row), so it never exceeds a fully rounded end.
    if (UIConstants::componentCornerRadiusSmall <= row->frame().height() / 2)
        row->setCornerRadius(UIConstants::componentCornerRadiusSmall);
    row->setTitle(title);
    // Without a separate value, the row's value is its title.
    row->setValue(value.value_or(title));
    row->setButtonType(ButtonType::toggle);
    // The image state is copied, changed and set back as a whole.
    auto state = row->imageState();
    state.setImage(image);
    row->setImageState(state);
    row->updateFromStateChange();
    row->updateLayer();
    row->imageLayer()->setCornerRadius(UIConstants::componentCornerRadiusMini);
    // Selected rows get a 40% alpha secondary-colour background.
    auto background = row->colors()->get(Key::background);
    background.selected = MUVUtils::MUVColor::secondaryColor().withAlphaComponent(0.4);
    row->colors()->set(Key::background, background);
    // Clicks come back through performAction, which routes "handleButton:" to handleButton.
    row->setTarget(shared_from_this());
    row->setAction("handleButton:");
    m_flippedDocumentView->addSubview(row);
    m_allButtons.push_back(row);
    return row;
}

void MultipleSelectViewPopUpButton::sort()
{
    // When moving enabled rows to the top is off, the order stays as added and no relayout
    // happens.
    if (!m_enabledButtonsMoveToTop)
        return;
    std::vector<std::shared_ptr<StringValueButton>> enabled, disabled;
    // Separators are split and sorted like rows, by their own enabled state and title.
    for (auto& button : m_allButtons)
        (button->isEnabled() ? enabled : disabled).push_back(button);
    // Plain byte order of UTF-8 is code-point order.
    auto byTitle = [](const auto& a, const auto& b) { return a->title() < b->title(); };
    // Stable sorting keeps equal titles in their previous relative order.
    std::stable_sort(enabled.begin(), enabled.end(), byTitle);
    std::stable_sort(disabled.begin(), disabled.end(), byTitle);
    m_allButtons = std::move(enabled);
    m_allButtons.insert(m_allButtons.end(), disabled.begin(), disabled.end());
    relayout();
}

void MultipleSelectViewPopUpButton::handleButton(const std::shared_ptr<StringValueButton>& row)
{
    // A null row, for example from a sender that could not be cast, is ignored.
    if (!row)
        return;
    // Held weakly, so removing rows elsewhere does not keep this one alive.
    m_actionButton = row;
    auto rows = buttons();
    if (m_multipleSelection) {
        // With multiple selection, only an option-click affects other rows: every row copies the
        // clicked row's new state. An option-click that turns a row on turns all rows on; a plain
        // click leaves the other rows alone.
        if (auto flags = row->modifierFlags(); flags && flags->contains(ModifierFlags::option))
            for (auto& button : rows)
                button->setState(row->state());
    } else {
        // With single selection, every other row goes off. The clicked row keeps the state its
        // toggle gave it, so clicking the only row that is on leaves nothing selected.
        for (auto& button : rows)
            if (button != row)
                button->setState(ControlStateValue::off);
    }
    update();
    // The action is sent after update, so the target reads the refreshed selection and layout.
    if (m_sendsActionOnItemSelection)
        sendAction();
}

void MultipleSelectViewPopUpButton::relayout()
{
    auto rows = buttons();
    // With no rows (empty, or separators only) nothing is resized, and the content keeps its last
    // size.
    if (rows.empty())
        return;
    // Margins come from the controller's constraints, defaulting to 2 each when an outlet is
    // missing.
    const double top = m_controller->topConstraint() ? m_controller->topConstraint()->constant() : 2;
    const double bottom = m_controller->bottomConstraint() ? m_controller->bottomConstraint()->constant() : 2;
    // Every row takes the first row's height; separators keep their own.
    const double rowHeight = rows.front()->frame().height();
    // There is a 4-point gap above each item and one more below the last. For three 22-point rows,
    // y = 4 + 3 × 26 = 82, then 86.
    double y = 4;
    double width = 0;
    for (auto& item : m_allButtons) {
        item->setFrameOrigin({ 4, y });
        y += (isSeparator(item) ? item->frame().height() : rowHeight) + 4;
        // The width is the widest item's width before any resizing; the second pass makes every
        // item that wide.
        width = std::max(width, item->frame().width());
    }
    y += 4;
    for (auto& item : m_allButtons)
        item->setFrameSize(Size(width, isSeparator(item) ? item->frame().height() : rowHeight));
    // For a 150-point width, the content is 162 wide.
    const double contentWidth = width + 12;
    m_flippedDocumentView->setFrameSize(Size(contentWidth, y));
    // The bounds are ordered first: a maximum below the minimum wins rather than reaching an
    // undefined clamp.
    const double minHeight = std::min(rowHeight + 24, m_maxHeight);
    // With top and bottom 2, y = 86 gives 90, which lies inside [46, 500]. With 30 rows, y = 788
    // gives 792, which clamps to 500.
    const double contentHeight = std::clamp(top + bottom + y, minHeight, m_maxHeight);
    m_controller->setContentSize(Size(contentWidth, contentHeight));
    if (auto& scrollView = m_controller->scrollView())
        scrollView->setScrollingEnabled(contentHeight == m_maxHeight);
}

void MultipleSelectViewPopUpButton::selectNone()
{
    for (auto& button : buttons())
        button->setState(ControlStateValue::off);
    update();
}

// The excepted row keeps whatever state it had; it is not switched on.
void MultipleSelectViewPopUpButton::selectNone(const std::shared_ptr<StringValueButton>& except)
{
    for (auto& button : buttons())
        if (button != except)
            button->setState(ControlStateValue::off);
    update();
}

void MultipleSelectViewPopUpButton::selectAll()
{
    for (auto& button : buttons())
        button->setState(ControlStateValue::on);
    update();
}

void MultipleSelectViewPopUpButton::selectItem(const std::string& title)
{
    // Every row is set, so the result is exactly the matching rows; several rows sharing a title
    // or value all go on.
    for (auto& button : buttons())
        button->setState(
            button->title() == title || button->value() == title ? ControlStateValue::on : ControlStateValue::off);
    update();
}

void MultipleSelectViewPopUpButton::select(const std::vector<std::string>& titles)
{
    // Starts from nothing selected. Each text is checked against every row, so one text can turn
    // on several rows, and texts with no match are ignored.
    selectNone();
    for (auto& title : titles)
        for (auto& button : buttons())
            if (caseInsensitiveCompare(button->title(), title) == 0
                || caseInsensitiveCompare(button->value(), title) == 0)
                button->setState(ControlStateValue::on);
    update();
}

void MultipleSelectViewPopUpButton::selectValues(const std::vector<std::string>& values)
{
    selectNone();
    // An empty list leaves every row off.
    if (values.empty()) {
        update();
        return;
    }
    for (auto& button : buttons())
        if (std::find(values.begin(), values.end(), button->value()) != values.end())
            button->setState(ControlStateValue::on);
    update();
}

void MultipleSelectViewPopUpButton::deselectItems(const std::vector<std::string>& titles)
{
    // An empty list changes nothing; in particular, it does not select everything.
    if (titles.empty())
        return;
    selectAll();
    auto rows = buttons();
    for (auto& title : titles) {
        // Matches the exact title and stops at the first such row, so later rows with the same
        // title stay on.
        auto found = std::find_if(rows.begin(), rows.end(), [&](auto& row) { return row->title() == title; });
        if (found == rows.end())
            continue;
        (*found)->setState(ControlStateValue::off);
        Log::debug("Turning off", title);
    }
    update();
}

void MultipleSelectViewPopUpButton::removeAllItems()
{
    for (auto& button : m_allButtons) {
        // Separators are removed and disposed along with the rows.
        button->removeFromSuperview();
        button->dispose();
    }
    m_allButtons.clear();
    // The remembered clicked row is dropped with the rows. The following update leaves the content
    // size unchanged, because relayout returns early with no rows.
    m_actionButton.reset();
    update();
}

void MultipleSelectViewPopUpButton::update()
{
    // The order matters: the cache first, then layout, then the reset button from a fresh
    // selection check.
    updateSelection();
    relayout();
    setShowResetButton(hasSelection());
}

void MultipleSelectViewPopUpButton::show(const Rect& rect, const std::shared_ptr<View>& view, RectEdge preferredEdge)
{
    // The list takes its size before it shows: the row that takes the keyboard as it opens is scrolled
    // into a list of the height it keeps (its options may have been switched on since it last laid out).
    relayout();
    PopoverPopUpButton::show(rect, view, preferredEdge);
}

bool MultipleSelectViewPopUpButton::respondsToAction(const std::string& selector) const
{
    // The rows' action, which addItem installs, is answered here before the base selectors.
    return selector == "handleButton:" || PopoverPopUpButton::respondsToAction(selector);
}

bool MultipleSelectViewPopUpButton::performAction(
    const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == "handleButton:") {
        // handleButton ignores a null row.
        handleButton(senderAs<StringValueButton>(sender));
        return true;
    }
    return PopoverPopUpButton::performAction(selector, sender);
}

} // namespace VURIV
