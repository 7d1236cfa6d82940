/*
 * Keeps an ordered list of rows inside the flipped document view of an internal scroll view and
 * stacks them at a pitch of row height plus 2 points. Each row sends its action back to this view
 * by name. A click, an arrow key, Home, End or a page key selects a row through the same path,
 * which turns the other rows off and then tells the event handler. Selection state lives in the
 * rows themselves, and the view finds the selected one by scanning for the row that is on. Rows
 * are placed only by relayout(), which a frame change also triggers.
 */
#include "VURIV/Views/Navigation/NavigationView.hpp"

#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/Views/Navigation/NavigationViewButton.hpp"
#include "VURIV/Views/Navigation/NavigationViewSeparator.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/KeyCode.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/TextLayer.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

namespace {
    // The selector each row sends; respondsToAction and performAction route it to handleMouseDown.
    constexpr const char* rowAction = "handleMouseDown:";
}

std::shared_ptr<NavigationView> NavigationView::make(const Rect& frame)
{
    auto view = std::make_shared<NavigationView>(frame);
    view->setup();
    return view;
}

std::shared_ptr<NavigationView> NavigationView::decode(const Coder& coder)
{
    auto view = std::make_shared<NavigationView>(coder);
    view->setup();
    return view;
}

NavigationView::NavigationView(const Rect& frame)
    : LayerControl(frame)
    , m_flippedDocumentView(std::make_shared<QRVKUI::FlippedView>())
    , m_scrollView(std::make_shared<ScrollView>())
    , m_sidebarButton(std::make_shared<PanelButton>(PanelButton::Kind::revealRight))
    , m_imageSize(UIConstants::smallImageSize)
{
    initialize();
}

NavigationView::NavigationView(const Coder& coder)
    : LayerControl(coder)
    , m_flippedDocumentView(std::make_shared<QRVKUI::FlippedView>())
    , m_scrollView(std::make_shared<ScrollView>())
    , m_sidebarButton(std::make_shared<PanelButton>(PanelButton::Kind::revealRight))
    , m_imageSize(UIConstants::smallImageSize)
{
    initialize();
}

void NavigationView::setup()
{
    addSubview(m_scrollView);
}

void NavigationView::initialize()
{
    // The scroll view is configured here but stays outside the view hierarchy until setup() adds
    // it.
    m_scrollView->setDocumentView(m_flippedDocumentView);
    m_scrollView->setDrawsBackground(false);
    m_scrollView->setBorderType(BorderType::noBorder);
    m_scrollView->setWantsLayer(true);
    m_scrollView->setUsesPredominantAxisScrolling(true);
    m_scrollView->setHasVerticalScroller(true);
    m_scrollView->setAutohidesScrollers(true);
    setBackgroundColor(MUVUtils::MUVColor::darkModeMojaveGray());
}

double NavigationView::containerHeight() const
{
    // Each row takes its height plus a 2-point gap: 4 rows of 30 give 128.
    return (m_rowHeight + 2) * double(m_buttons.size());
}

void NavigationView::addButton(const std::shared_ptr<NavigationViewButton>& button, std::optional<int> index)
{
    if (!button)
        return;
    button->setImageSize(m_imageSize);
    m_flippedDocumentView->addSubview(button);
    // Example: with 3 rows, index 1 inserts before the second row, while 3, -1 or none append.
    if (index && *index >= 0 && std::size_t(*index) < m_buttons.size())
        m_buttons.insert(m_buttons.begin() + *index, button);
    else
        m_buttons.push_back(button);
    // Targeting shared_from_this needs the view to be owned by a shared pointer, as make() and
    // decode() provide.
    button->setTarget(shared_from_this());
    button->setAction(rowAction);
}

void NavigationView::addSeparator(std::optional<int> index, std::optional<Color> color, std::optional<double> lineWidth)
{
    addButton(std::make_shared<NavigationViewSeparator>(color, lineWidth), index);
}

void NavigationView::relayout()
{
    const Size size = frame().size;
    // A zero frame is logged and left unlaid; a frame with only one zero dimension goes on.
    if (size.width == 0 && size.height == 0) {
        Log::error("frame is zero");
        return;
    }
    m_scrollView->setFrame({ 0, 0, size.width, size.height });
    if (m_buttons.empty())
        return;
    // Example: a 200-wide clip view and margin 5 give a 190-wide document; each row starts at x 5
    // and is 185 wide, so it ends at 190.
    const double width = m_scrollView->contentView()->frame().width() - 2 * m_margin;
    // Line scrolling steps one row height even when the rows are not re-placed below.
    m_scrollView->setVerticalLineScroll(m_rowHeight);
    if (width <= 0)
        return;
    const Size documentSize { width, containerHeight() };
    // Rows stay where they are until the document's size changes.
    if (m_flippedDocumentView->frame().size == documentSize)
        return;
    m_flippedDocumentView->setFrameSize(documentSize);
    double y = 0;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        auto& button = m_buttons[i];
        // Tags are renumbered to display order at each placement; rows 30 high land at y 0, 32, 64
        // and so on.
        button->setTag(int(i));
        button->setFrameOrigin({ m_margin, y });
        button->setFrameSize({ width - m_margin, m_rowHeight });
        y += m_rowHeight + 2;
    }
}

void NavigationView::handleMouseDown(const std::shared_ptr<ActionSender>& sender)
{
    auto button = senderAs<NavigationViewButton>(sender);
    // A separator that sends the action is ignored, without taking the keyboard or changing the
    // selection.
    if (!button || std::dynamic_pointer_cast<NavigationViewSeparator>(button))
        return;
    if (auto window = this->window(); window && isEnabled())
        window->makeFirstResponder(shared_from_this());
    selectButton(button);
    if (m_eventHandler)
        m_eventHandler(button);
}

bool NavigationView::performKeyboardStep(int step, bool vertical)
{
    if (!vertical)
        return false;
    // Up is towards the first row.
    const int direction = -step;
    const int selected = selectedIndex();
    // With no row on, the search starts at the first row going down or at the last going up.
    // Otherwise it starts one step from the selected row and skips rows that cannot be selected.
    selectRowFrom(selected >= 0 ? selected + direction : (direction > 0 ? 0 : int(m_buttons.size()) - 1), direction);
    return true;
}

void NavigationView::keyDown(const Event& event)
{
    const int count = int(m_buttons.size());
    const int selected = selectedIndex();
    // A page is as many rows as the scroll view shows.
    const int page = std::max(1, int(m_scrollView ? m_scrollView->frame().height() / (m_rowHeight + 2) : 1) - 1);
    // Shortcut chords, and any key while the list is disabled, fall through to the base.
    if (isEnabled() && !event.isShortcutChord()) {
        switch (event.keyCode()) {
        case keyCode::home:
            selectRowFrom(0, 1);
            return;
        case keyCode::end:
            selectRowFrom(count - 1, -1);
            return;
        case keyCode::pageUp:
            // Page Up with row 6 on and a page of 4 starts at row 2 and searches downwards for a
            // selectable row. With none on, it starts a page above the end.
            selectRowFrom(std::max(0, (selected >= 0 ? selected : count) - page), 1);
            return;
        case keyCode::pageDown:
            // Page Down clamps to the last row and searches upwards; with none on, it starts at
            // page minus one.
            selectRowFrom(std::min(count - 1, (selected >= 0 ? selected : -1) + page), -1);
            return;
        default:
            break;
        }
    }
    LayerControl::keyDown(event);
}

int NavigationView::selectedIndex() const
{
    auto selected = std::find_if(m_buttons.begin(), m_buttons.end(),
        [](const auto& button) { return button->state() == ControlStateValue::on; });
    return selected != m_buttons.end() ? int(selected - m_buttons.begin()) : -1;
}

void NavigationView::selectRowFrom(int index, int direction)
{
    for (; index >= 0 && index < int(m_buttons.size()); index += direction) {
        const auto& button = m_buttons[std::size_t(index)];
        if (std::dynamic_pointer_cast<NavigationViewSeparator>(button) || !button->isEnabled())
            continue;
        if (button->state() == ControlStateValue::on)
            return;
        // The strong reference keeps the view alive while selectButton and the event handler run.
        auto self = shared_from_this();
        selectButton(button);
        if (m_eventHandler)
            m_eventHandler(button);
        return;
    }
}

void NavigationView::selectButton(const std::shared_ptr<NavigationViewButton>& button)
{
    // Every other row is switched off first, so the given row ends as the only one on in the list.
    for (auto& other : m_buttons)
        if (other != button)
            other->setState(ControlStateValue::off);
    button->setState(ControlStateValue::on);
}

void NavigationView::select(const std::string& title)
{
    for (auto& button : m_buttons)
        if (button->title() == title)
            selectButton(button);
}

void NavigationView::select(int index)
{
    if (index >= 0 && std::size_t(index) < m_buttons.size())
        selectButton(m_buttons[std::size_t(index)]);
}

bool NavigationView::respondsToAction(const std::string& selector) const
{
    return selector == rowAction || LayerControl::respondsToAction(selector);
}

bool NavigationView::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector != rowAction)
        return LayerControl::performAction(selector, sender);
    handleMouseDown(sender);
    return true;
}

void NavigationView::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    // relayout uses the scroll view, so it runs only once that pointer is set.
    if (m_scrollView)
        relayout();
}

void NavigationView::viewDidMoveToWindow()
{
    auto window = this->window();
    if (!window)
        return;
    // The window's scale factor, for instance 2.0, goes to every row already in the list; rows
    // added later are scaled only when the view moves to a window again.
    const double scale = window->backingScaleFactor();
    for (auto& button : m_buttons) {
        button->setContentsScale(scale);
        button->layer()->setContentsScale(scale);
        button->imageLayer()->setContentsScale(scale);
        button->statusLayer()->setContentsScale(scale);
        button->textLayer()->setContentsScale(scale);
    }
}

} // namespace VURIV
