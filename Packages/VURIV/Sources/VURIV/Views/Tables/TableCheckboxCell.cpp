/*
 * Builds a cell around one PanelButton toggle switch. The factories construct the cell and then
 * call initialize, which adds the switch and centres it. setFrameSize re-centres it after every
 * resize.
 */
#include "VURIV/Views/Tables/TableCheckboxCell.hpp"

#include "VURIV/Buttons/PanelButton.hpp"

#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"

namespace VURIV {

using namespace platform;

std::shared_ptr<TableCheckboxCell> TableCheckboxCell::make(Size size)
{
    return make(Rect(Point(), size));
}

std::shared_ptr<TableCheckboxCell> TableCheckboxCell::make(const Rect& frame)
{
    auto cell = std::make_shared<TableCheckboxCell>(frame);
    cell->initialize();
    return cell;
}

std::shared_ptr<TableCheckboxCell> TableCheckboxCell::decode(const Coder& coder)
{
    auto cell = std::make_shared<TableCheckboxCell>(coder);
    cell->initialize();
    return cell;
}

void TableCheckboxCell::initialize()
{
    setAppearance(QRVKUtils::darkAppearance());
    setAutoresizingMask({ AutoresizingMask::width });
    // The switch is added as a subview before it is centred, because centring works relative to
    // its superview.
    m_button = std::make_shared<PanelButton>(PanelButton::Kind::toggleSwitchGreen);
    addSubview(m_button);
    QRVKUtils::centerInSuperview(*m_button);
}

void TableCheckboxCell::setFrameSize(const Size& size)
{
    TableCellView::setFrameSize(size);
    // The null check covers a cell made by a bare constructor, which has no switch.
    if (m_button)
        QRVKUtils::centerInSuperview(*m_button);
}

} // namespace VURIV
