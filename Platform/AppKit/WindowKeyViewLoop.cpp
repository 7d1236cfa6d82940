#include "Platform/AppKit/Window.hpp"

#include "Platform/AppKit/Toolbar.hpp"
#include "Platform/AppKit/View.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

    constexpr std::uint16_t tabKeyCode = 0x30;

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

    // Rows from the top, left to right within a row; views at one place keep the tree's order.
    void sortByPlace(std::vector<std::shared_ptr<View>>& views)
    {
        struct Place {
            double top;
            double left;
        };
        std::vector<std::pair<Place, std::shared_ptr<View>>> placed;
        for (auto& view : views) {
            const Rect inWindow = view->convertRectToView(view->bounds(), nullptr);
            placed.push_back({ { std::round(inWindow.maxY()), std::round(inWindow.minX()) }, view });
        }
        std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
            if (a.first.top != b.first.top)
                return a.first.top > b.first.top; // base coordinates grow upwards
            return a.first.left < b.first.left;
        });
        for (std::size_t i = 0; i < views.size(); ++i)
            views[i] = placed[i].second;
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
    return next && makeFirstResponder(next);
}

bool Window::selectKeyViewPrecedingView(const View& view)
{
    auto previous = view.previousValidKeyView();
    return previous && makeFirstResponder(previous);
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
        makeFirstResponder(initial);
        return;
    }
    if (auto loop = keyViewLoop(); !loop.empty())
        makeFirstResponder(forward ? loop.front() : loop.back());
}

bool Window::performKeyViewLoopKey(const Event& event)
{
    const auto others = ModifierFlags::control | ModifierFlags::option | ModifierFlags::command;
    if (event.keyCode() != tabKeyCode || !(event.modifierFlags() & others).isEmpty())
        return false;
    selectKeyView(!event.modifierFlags().contains(ModifierFlags::shift));
    return true;
}

} // namespace platform
