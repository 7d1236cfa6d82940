/*
 * Lays out its arranged views one after another in a row or column, inside edge insets and with
 * fixed spacing. Arranged views are kept in a separate list of weak references, apart from the
 * subview list. Setters, resizes and layout all funnel into arrange, which places the visible
 * arranged views in order. Each view keeps its own length along the stack unless fillEqually is
 * set, and stretches across the stack's breadth.
 */
#include "Platform/AppKit/StackView.hpp"

#include "Platform/AppKit/Coder.hpp"

#include <algorithm>

namespace platform {

StackView::StackView()
    : StackView(Rect {})
{
}

StackView::StackView(const Rect& frame)
    : View(frame)
{
}

StackView::StackView(const Coder& coder)
    : View(coder)
{
    if (auto raw = coder.decodeInteger("orientation")) {
        // Orientation must be 0 or 1, and distribution must be -1 to 4, matching the enums' raw
        // values.
        if (*raw != 0 && *raw != 1)
            coder.fail("property 'orientation': no orientation " + std::to_string(*raw));
        m_orientation = UserInterfaceLayoutOrientation(*raw);
    }
    if (auto raw = coder.decodeInteger("distribution")) {
        if (*raw < -1 || *raw > 4)
            coder.fail("property 'distribution': no distribution " + std::to_string(*raw));
        m_distribution = StackViewDistribution(*raw);
    }
    if (auto value = coder.decodeDouble("spacing"))
        m_spacing = *value;
    if (auto value = coder.decodeRect("edgeInsets"))
        // Written as top left bottom right.
        m_edgeInsets = { value->origin.x, value->origin.y, value->size.width, value->size.height };
}

std::shared_ptr<StackView> StackView::stackViewWithViews(const std::vector<std::shared_ptr<View>>& views)
{
    auto stack = std::make_shared<StackView>();
    for (auto& view : views)
        stack->addArrangedSubview(view);
    return stack;
}

void StackView::setOrientation(UserInterfaceLayoutOrientation orientation)
{
    m_orientation = orientation;
    arrange();
}

void StackView::setDistribution(StackViewDistribution distribution)
{
    m_distribution = distribution;
    arrange();
}

void StackView::setSpacing(double spacing)
{
    m_spacing = spacing;
    arrange();
}

void StackView::setEdgeInsets(EdgeInsets insets)
{
    m_edgeInsets = insets;
    arrange();
}

std::vector<std::shared_ptr<View>> StackView::arrangedSubviews() const
{
    std::vector<std::shared_ptr<View>> views;
    for (auto& weak : m_arranged)
        if (auto view = weak.lock(); view && view->superview().get() == this)
            views.push_back(view);
    return views;
}

void StackView::addArrangedSubview(const std::shared_ptr<View>& view)
{
    insertArrangedSubview(view, m_arranged.size());
}

void StackView::insertArrangedSubview(const std::shared_ptr<View>& view, std::size_t index)
{
    if (!view)
        return;
    // An existing entry is removed first, so re-inserting a view moves it. The index then counts
    // positions in the list without it, clamped to the end.
    std::erase_if(m_arranged, [&](auto& weak) { return weak.lock() == view; });
    m_arranged.insert(m_arranged.begin() + std::min(index, m_arranged.size()), view);
    // The view enters the list before addSubview, so didAddSubview finds it already known and does
    // not append it a second time.
    if (view->superview().get() != this)
        addSubview(view);
    arrange();
}

void StackView::removeArrangedSubview(const std::shared_ptr<View>& view)
{
    std::erase_if(m_arranged, [&](auto& weak) { return weak.lock() == view; });
    arrange();
}

void StackView::didAddSubview(const std::shared_ptr<View>& subview)
{
    View::didAddSubview(subview);
    // Subviews added directly, not through insertArrangedSubview, are appended to the end of the
    // arrangement.
    bool known = std::any_of(m_arranged.begin(), m_arranged.end(), [&](auto& weak) { return weak.lock() == subview; });
    if (!known) {
        m_arranged.push_back(subview);
        arrange();
    }
}

void StackView::layout()
{
    View::layout();
    arrange();
}

void StackView::setFrameSize(const Size& size)
{
    View::setFrameSize(size);
    arrange();
}

void StackView::arrange()
{
    std::vector<std::shared_ptr<View>> views;
    // Hidden views take neither space nor spacing.
    for (auto& view : arrangedSubviews())
        if (!view->isHidden())
            views.push_back(view);
    if (views.empty())
        return;
    const bool horizontal = m_orientation == UserInterfaceLayoutOrientation::horizontal;
    // The origin uses the top inset in a flipped view and the bottom inset otherwise, so inset
    // edges land on the right sides.
    Rect inner(m_edgeInsets.left, isFlipped() ? m_edgeInsets.top : m_edgeInsets.bottom,
        std::max(0.0, bounds().size.width - m_edgeInsets.left - m_edgeInsets.right),
        std::max(0.0, bounds().size.height - m_edgeInsets.top - m_edgeInsets.bottom));
    double available = (horizontal ? inner.size.width : inner.size.height) - m_spacing * double(views.size() - 1);
    // A width of 200 with three views and spacing 8 leaves 184, and 61.33 each under fillEqually.
    // Negative shares are floored at zero.
    double equal = std::max(0.0, available / double(views.size()));
    // Columns run from the top: in a y-up view the first view has the largest y.
    double cursor = horizontal ? inner.minX() : (isFlipped() ? inner.minY() : inner.maxY());
    for (auto& view : views) {
        Size size = view->frame().size;
        // Every distribution other than fillEqually keeps the view's current length along the
        // stack.
        double length = m_distribution == StackViewDistribution::fillEqually ? equal
            : horizontal                                                     ? size.width
                                                                             : size.height;
        if (horizontal) {
            view->setFrame(Rect(cursor, inner.minY(), length, inner.size.height));
            cursor += length + m_spacing;
        } else if (isFlipped()) {
            view->setFrame(Rect(inner.minX(), cursor, inner.size.width, length));
            cursor += length + m_spacing;
        } else {
            // In y-up coordinates the cursor is the top edge of the next view, so the frame is
            // placed below it and the cursor moves down.
            view->setFrame(Rect(inner.minX(), cursor - length, inner.size.width, length));
            cursor -= length + m_spacing;
        }
    }
}

} // namespace platform
