/*
 * Builds and lays out the tag cell. Setup runs once through initialize, either from make or just
 * before the cell moves into a superview. It adds the dot container, creates the text field and
 * calls updateTags, which rebuilds one dot per coloured tag and refreshes the text. relayout then
 * places the dots from the right edge and gives the field the space left of them; setFrameSize
 * repeats relayout once setup has run.
 */
#include "QRVKUI/Tables/FinderTagTableCellView.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Path.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include <algorithm>

namespace QRVKUI {

FinderTagTableCellView::FinderTagTableCellView(QRVKUtils::FinderTagGroup finderTags, std::optional<platform::Size> size)
    : TableCellView(platform::Rect({ 0, 0 }, size.value_or(defaultSize)))
    , m_finderTags(std::move(finderTags))
{
}

FinderTagTableCellView::FinderTagTableCellView(const platform::Rect& frame)
    : TableCellView(frame)
{
}

FinderTagTableCellView::FinderTagTableCellView(const platform::Coder& coder)
    : TableCellView(coder)
{
}

std::shared_ptr<FinderTagTableCellView> FinderTagTableCellView::make(
    QRVKUtils::FinderTagGroup finderTags, std::optional<platform::Size> size)
{
    auto cell = std::make_shared<FinderTagTableCellView>(std::move(finderTags), size);
    cell->initialize();
    return cell;
}

void FinderTagTableCellView::viewWillMoveToSuperview(const std::shared_ptr<platform::View>& superview)
{
    // Setup runs before the base's step, so a cell made with a plain constructor still gets its
    // label and dots. The flag makes later moves do nothing.
    initialize();
    TableCellView::viewWillMoveToSuperview(superview);
}

void FinderTagTableCellView::initialize()
{
    if (m_initialized)
        return;
    m_initialized = true;
    setWantsLayer(true);
    layer()->setMasksToBounds(true);
    setTranslatesAutoresizingMaskIntoConstraints(false);
    layer()->addSublayer(m_colorsContainer);
    createTextField(m_finderTags.description());
    updateTags();
}

void FinderTagTableCellView::setFinderTags(QRVKUtils::FinderTagGroup tags)
{
    m_finderTags = std::move(tags);
    if (m_initialized)
        updateTags();
}

void FinderTagTableCellView::updateTags()
{
    // Removes the dots while looping over a copy of the sublayer list, because each removal
    // changes the container's list.
    for (auto& dot : std::vector(m_colorsContainer->sublayers()))
        dot->removeFromSuperlayer();
    // The dot diameter is the cell height minus 8, with a floor of 16: a cell 30 high gives 22,
    // and one 20 high gives 16.
    m_itemWidth = std::max(16.0, frame().height() - 8);
    for (auto& tag : m_finderTags.tags()) {
        // Tags without a colour get no dot.
        if (tag.tagColor == QRVKUtils::TagColor::none)
            continue;
        auto dot = std::make_shared<ActionCAShapeLayer>();
        dot->setFrame(platform::Rect(0, 0, m_itemWidth, m_itemWidth));
        dot->setLineWidth(1);
        dot->setStrokeColor(platform::Color::controlBackgroundColor());
        dot->setFillColor(QRVKUtils::cgColor(tag.tagColor));
        dot->setPath(platform::Path::ellipse(platform::Rect(0, 0, m_itemWidth, m_itemWidth)));
        m_colorsContainer->addSublayer(dot);
    }
    if (auto field = textField())
        field->setStringValue(m_finderTags.description());
    relayout();
}

void FinderTagTableCellView::setFrameSize(const platform::Size& size)
{
    TableCellView::setFrameSize(size);
    if (m_initialized)
        relayout();
}

void FinderTagTableCellView::relayout()
{
    auto field = textField();
    // A width of 4 or less, or a cell without a text field, skips layout entirely.
    if (frame().width() <= 4 || !field)
        return;
    auto containerFrame = m_colorsContainer->frame();
    containerFrame.size.height = frame().height();
    m_colorsContainer->setFrame(containerFrame);
    const auto& dots = m_colorsContainer->sublayers();
    m_colorsContainer->setHidden(dots.empty());
    double x = 0;
    for (auto& dot : dots) {
        auto dotFrame = dot->frame();
        dotFrame.origin.x = x;
        dot->setFrame(dotFrame);
        QRVKUtils::centerVerticalInSuperlayer(*dot);
        // Each dot starts half a diameter after the previous one, so neighbours overlap by half.
        // Example: three dots of width 16 sit at x 0, 8 and 16; x ends at 24, and the container is
        // 24 + 8 = 32 wide.
        x += m_itemWidth / 2;
    }
    containerFrame.size.width = x + m_itemWidth / 2;
    // The container ends 4 in from the right edge. For a cell 200 wide and a container 32 wide it
    // starts at 164, and the field then runs from x 4 with width 156.
    containerFrame.origin.x = frame().width() - containerFrame.size.width - 4;
    m_colorsContainer->setFrame(containerFrame);
    auto fieldFrame = field->frame();
    fieldFrame.origin.x = 4;
    fieldFrame.size.width = containerFrame.origin.x - 8;
    // The height is the measured height of the current text in the field's font, or 14 when there
    // is no font.
    fieldFrame.size.height = field->font() ? QRVKUtils::sizeFor(*field->font(), field->stringValue()).height : 14;
    field->setFrame(fieldFrame);
    QRVKUtils::centerVerticalInSuperview(*field);
    QRVKUtils::centerVerticalInSuperlayer(*m_colorsContainer);
}

void FinderTagTableCellView::viewDidMoveToWindow()
{
    TableCellView::viewDidMoveToWindow();
    if (auto window = this->window())
        QRVKUtils::updateRecursive(*layer(), window->backingScaleFactor());
}

} // namespace QRVKUI
