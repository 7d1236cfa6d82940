#include "Platform/AppKit/KeyCode.hpp"
#include "Platform/AppKit/Window.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/ClipView.hpp"
#include "Platform/AppKit/Detail/WindowSurfaceBridge.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/Toolbar.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Graphics/Layer.hpp"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

    constexpr double focusRingWidth = focusRingOutset;
    // The ring's inner edge, between its accent and the view, in a light line: the ring reads apart
    // from a view filled with the accent itself (a default button), as the desktop's rings do.
    constexpr double focusRingInnerLineWidth = 1;

    void collectKeyViews(
        const std::shared_ptr<View>& view, const View* including, std::vector<std::shared_ptr<View>>& out)
    {
        if (view->isHidden())
            return;
        if (view.get() == including || view->canBecomeKeyView())
            out.push_back(view);
        for (auto& subview : view->subviews())
            collectKeyViews(subview, including, out);
    }

    // Rows from the top, left to right within a row. A row is every view whose vertical extent overlaps
    // that of the row's topmost view, so controls a pixel apart still read as one line; views at one
    // place keep the tree's order.
    void sortByPlace(std::vector<std::shared_ptr<View>>& views)
    {
        struct Placed {
            Rect inWindow;
            std::shared_ptr<View> view;
        };
        std::vector<Placed> placed;
        for (auto& view : views)
            placed.push_back({ view->convertRectToView(view->bounds(), nullptr), view });
        // Base coordinates grow upwards: the highest top first.
        std::stable_sort(placed.begin(), placed.end(),
            [](const Placed& a, const Placed& b) { return a.inWindow.maxY() > b.inWindow.maxY(); });
        views.clear();
        std::vector<bool> taken(placed.size(), false);
        for (std::size_t first = 0; first < placed.size(); ++first) {
            if (taken[first])
                continue;
            const Rect& anchor = placed[first].inWindow;
            std::vector<Placed> row;
            for (std::size_t i = first; i < placed.size(); ++i) {
                const Rect& each = placed[i].inWindow;
                const bool overlaps = each.maxY() > anchor.minY() && each.minY() < anchor.maxY();
                if (!taken[i] && (i == first || overlaps)) {
                    taken[i] = true;
                    row.push_back(placed[i]);
                }
            }
            std::stable_sort(row.begin(), row.end(), [](const Placed& a, const Placed& b) {
                if (a.inWindow.minX() != b.inWindow.minX())
                    return a.inWindow.minX() < b.inWindow.minX();
                return a.inWindow.maxY() > b.inWindow.maxY();
            });
            for (auto& each : row)
                views.push_back(each.view);
        }
    }

} // namespace

std::vector<std::shared_ptr<View>> Window::keyViewLoop() const
{
    return keyViewsByPlace(nullptr);
}

std::vector<std::shared_ptr<View>> Window::keyViewsByPlace(const View* including) const
{
    std::vector<std::shared_ptr<View>> views;
    if (m_toolbar && m_toolbar->view() && toolbarHeight() > 0)
        collectKeyViews(m_toolbar->view(), including, views);
    if (m_contentView)
        collectKeyViews(m_contentView, including, views);
    sortByPlace(views);
    return views;
}

std::shared_ptr<View> Window::keyViewByPlace(const View& view, bool forward) const
{
    const auto views = keyViewsByPlace(&view);
    auto at = std::find_if(views.begin(), views.end(), [&](const auto& each) { return each.get() == &view; });
    // A view out of sight starts the loop from its ends.
    if (at == views.end())
        return views.empty() ? nullptr : forward ? views.front() : views.back();
    if (views.size() < 2)
        return nullptr;
    const std::size_t index = std::size_t(at - views.begin());
    const std::size_t count = views.size();
    return views[forward ? (index + 1) % count : (index + count - 1) % count];
}

bool Window::selectKeyViewFollowingView(const View& view)
{
    auto next = view.nextValidKeyView();
    return next && selectKeyViewByKeyboard(next);
}

bool Window::selectKeyViewPrecedingView(const View& view)
{
    auto previous = view.previousValidKeyView();
    return previous && selectKeyViewByKeyboard(previous);
}

bool Window::selectKeyViewByKeyboard(const std::shared_ptr<View>& view)
{
    if (!makeFirstResponder(view))
        return false;
    // A stop scrolled out of sight comes into it, so that a person sees where the keyboard went.
    if (auto scrollView = view->enclosingScrollView(); scrollView && scrollView->documentView() != view)
        if (auto document = scrollView->documentView())
            scrollView->contentView()->scrollRectToVisible(view->convertRectToView(view->bounds(), document.get()));
    // The keyboard came by Tab: the view shows that it has it.
    showFocusRing(view);
    return true;
}

void Window::showWhereKeysGoWhenOpenedByAKey()
{
    // Shown while a key is handled, the window shows at once where its keys go, as a popover does:
    // its first responder ringed, or else the button that Return answers (a ringed button takes
    // Return, so ringing another would change the answer), as a dialog on this desktop gives its
    // default button the focus, or else the stop that Tab reaches first. A window a block or a timer
    // shows later, after the key was handled, rings nothing: the next Space would answer it.
    const auto event = Application::shared()->currentEvent();
    if (!event || (event->type() != EventType::keyDown && event->type() != EventType::keyUp))
        return;
    if (auto holder = std::dynamic_pointer_cast<View>(firstResponder()); holder && holder->window().get() == this) {
        selectKeyViewByKeyboard(holder);
        return;
    }
    const auto loop = keyViewLoop();
    const auto answersReturn = std::find_if(loop.begin(), loop.end(), [](const std::shared_ptr<View>& view) {
        auto* button = dynamic_cast<const Button*>(view.get());
        return button && button->keyEquivalent() == "\r" && button->keyEquivalentModifierMask().isEmpty();
    });
    if (answersReturn != loop.end())
        selectKeyViewByKeyboard(*answersReturn);
    else
        selectKeyView(true);
}

void Window::viewWillHide(View& view)
{
    auto focused = std::dynamic_pointer_cast<View>(firstResponder());
    if (!focused || focused->window().get() != this || !focused->isDescendantOf(&view))
        return;
    // The first stop after the focused view that stays in sight; the loop is walked once at most.
    auto next = focused->nextValidKeyView();
    for (std::size_t steps = keyViewLoop().size(); next && next->isDescendantOf(&view) && steps > 0; --steps)
        next = next->nextValidKeyView();
    if (!next || next == focused || next->isDescendantOf(&view))
        return;
    if (focusRingView() == focused)
        selectKeyViewByKeyboard(next);
    else
        makeFirstResponder(next);
}

void Window::selectNextKeyView()
{
    selectKeyView(true);
}

void Window::selectPreviousKeyView()
{
    selectKeyView(false);
}

void Window::selectKeyView(bool forward)
{
    if (auto view = std::dynamic_pointer_cast<View>(firstResponder()); view && view->window().get() == this) {
        if (forward)
            selectKeyViewFollowingView(*view);
        else
            selectKeyViewPrecedingView(*view);
        return;
    }
    if (auto initial = initialFirstResponder(); initial && initial->canBecomeKeyView()) {
        selectKeyViewByKeyboard(initial);
        return;
    }
    if (auto loop = keyViewLoop(); !loop.empty())
        selectKeyViewByKeyboard(forward ? loop.front() : loop.back());
}

void Window::showFocusRing(const std::shared_ptr<View>& view)
{
    hideFocusRing();
    if (view->focusRingTarget()->focusRingType() == FocusRingType::none)
        return; // the view shows the keyboard its own way
    m_focusRingView = view;
    // The ring is there at once, as the keyboard is: nothing of it animates.
    Transaction::Scope transaction;
    Transaction::setDisableActions(true);
    m_focusRing = Layer::make();
    m_focusRing->setBorderColor(Color::controlAccentColor().withAlphaComponent(0.85));
    // The accent's band, then the light line inside it (a border is drawn above the sublayers).
    m_focusRing->setBorderWidth(focusRingWidth - focusRingInnerLineWidth);
    m_focusRing->setCornerRadius(focusRingWidth + 2);
    auto innerLine = Layer::make();
    innerLine->setBorderColor(Color::whiteColor().withAlphaComponent(0.9));
    innerLine->setBorderWidth(focusRingInnerLineWidth);
    innerLine->setCornerRadius(2 + focusRingInnerLineWidth);
    m_focusRing->addSublayer(innerLine);
    placeFocusRing();
    // The ring lies outside every view's own pixels: the window is drawn again whole.
    m_bridge->wholeUpdateRequested();
    setViewsNeedDisplay(true);
}

void Window::placeFocusRing()
{
    if (!m_focusRing)
        return;
    auto focused = m_focusRingView.lock();
    if (!focused || focused->window().get() != this || focused->isHiddenOrHasHiddenAncestor()) {
        hideFocusRing();
        return;
    }
    // Above every view, in the layer of the view tree's root, just outside what shows of the view: no
    // ancestor's clip (a scroll view's, a rounded container's) cuts it off. A scroll view's document
    // view (a table, a list) has it round the scroll view.
    std::shared_ptr<View> ringed = focused->focusRingTarget();
    if (auto scrollView = focused->enclosingScrollView(); scrollView && scrollView->documentView() == focused)
        ringed = scrollView;
    auto root = ringed;
    while (auto up = root->superview())
        root = up;
    if (root == ringed) {
        hideFocusRing();
        return;
    }
    Transaction::Scope transaction;
    Transaction::setDisableActions(true);
    // Scrolled out of sight the view keeps its ring, shown again when it comes back.
    const Rect mask = ringed->focusRingMaskBounds();
    const Rect shown = ringed->visibleRect().intersection(mask).value_or(Rect());
    // Only the window with the keyboard shows its ring: not one under its sheet or its popover.
    m_focusRing->setHidden(!(shown.width() > 0 && shown.height() > 0) || !holdsKeyboard());
    if (m_focusRing->superlayer() != root->layer()) {
        m_focusRing->removeFromSuperlayer();
        root->layer()->addSublayer(m_focusRing);
    }
    const Rect ring = ringed->convertRectToView(shown, root.get()).insetBy(-focusRingWidth, -focusRingWidth);
    m_focusRing->setFrame(ring);
    const double inset = focusRingWidth - focusRingInnerLineWidth;
    for (auto& line : m_focusRing->sublayers())
        line->setFrame(Rect({}, ring.size).insetBy(inset, inset));
}

bool Window::holdsKeyboard() const
{
    if (!canBecomeKeyWindow())
        return m_surfaceActive && m_visible;
    if (!isKeyWindow())
        return false;
    return std::none_of(m_childWindows.begin(), m_childWindows.end(), [](const std::shared_ptr<Window>& child) {
        return child->m_visible && !child->canBecomeKeyWindow() && child->m_surfaceActive;
    });
}

void Window::keyboardPlaceChanged()
{
    std::vector<std::shared_ptr<Window>> touched { selfWindow() };
    if (auto parent = parentWindow())
        touched.push_back(parent);
    touched.insert(touched.end(), m_childWindows.begin(), m_childWindows.end());
    for (auto& window : touched) {
        if (!window->m_focusRing)
            continue;
        const bool hidden = window->m_focusRing->isHidden();
        window->placeFocusRing();
        if (window->m_focusRing && window->m_focusRing->isHidden() != hidden) {
            // The ring lies outside every view's own pixels: the window is drawn again whole.
            window->m_bridge->wholeUpdateRequested();
            window->setViewsNeedDisplay(true);
        }
    }
}

void Window::hideFocusRing()
{
    m_focusRingView.reset();
    if (auto ring = std::exchange(m_focusRing, nullptr)) {
        ring->removeFromSuperlayer();
        m_bridge->wholeUpdateRequested();
        setViewsNeedDisplay(true);
    }
}

bool Window::performKeyViewLoopKey(const Event& event)
{
    if (event.keyCode() != keyCode::tab)
        return false;
    // Ctrl (Command here) with Tab walks the loop too: the way out of a view that keeps Tab for
    // itself, such as a text view, as on the desktop's toolkits. Other chords are not the loop's.
    const auto others = ModifierFlags::control | ModifierFlags::option;
    if (!(event.modifierFlags() & others).isEmpty())
        return false;
    selectKeyView(!event.modifierFlags().contains(ModifierFlags::shift));
    return true;
}

} // namespace platform
