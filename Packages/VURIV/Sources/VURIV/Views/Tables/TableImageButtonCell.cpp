/*
 * Cells wrapping one ImageButton. The factories construct the cell and then call initialize.
 * initialize removes any text field and image view the base cell carries, so the button is the
 * cell's only content, then sizes the button to the frame inset by the margin and centres it.
 * StatusImageButtonCell's make adds a second step that gives the button the download indicator
 * images at 20 × 20. Its decode skips that step.
 */
#include "VURIV/Views/Tables/TableImageButtonCell.hpp"

#include "VURIV/Buttons/ImageButton.hpp"

#include "MUVIcon/Action.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"

namespace VURIV {

using namespace platform;

std::shared_ptr<TableImageButtonCell> TableImageButtonCell::make(Size size)
{
    return make(Rect(Point(), size));
}

std::shared_ptr<TableImageButtonCell> TableImageButtonCell::make(const Rect& frame)
{
    auto cell = std::make_shared<TableImageButtonCell>(frame);
    cell->initialize();
    return cell;
}

std::shared_ptr<TableImageButtonCell> TableImageButtonCell::decode(const Coder& coder)
{
    auto cell = std::make_shared<TableImageButtonCell>(coder);
    cell->initialize();
    return cell;
}

void TableImageButtonCell::initialize()
{
    // Both the view and the cell's reference to it are cleared, so nothing later reaches the
    // removed text field.
    if (auto field = textField()) {
        field->removeFromSuperview();
        setTextField(nullptr);
    }
    if (auto image = imageView()) {
        image->removeFromSuperview();
        setImageView(nullptr);
    }
    setAppearance(QRVKUtils::darkAppearance());
    setAutoresizingMask({ AutoresizingMask::width });
    const Rect cell = frame();
    // The margin is read only here, so setMargin after make does not resize the button. For a 100
    // × 30 frame with margin 5, the button is 90 × 20 at (5, 5). std::max keeps each side at 0 or
    // more for cells smaller than twice the margin.
    m_button = std::make_shared<ImageButton>(Rect(cell.minX() + m_margin, cell.minY() + m_margin,
        std::max(0.0, cell.width() - 2 * m_margin), std::max(0.0, cell.height() - 2 * m_margin)));
    addSubview(m_button);
    QRVKUtils::centerInSuperview(*m_button);
}

void TableImageButtonCell::setFrameSize(const Size& size)
{
    TableCellView::setFrameSize(size);
    // Only re-centres; the button keeps its size as the cell grows or shrinks.
    if (m_button)
        QRVKUtils::centerInSuperview(*m_button);
}

std::shared_ptr<StatusImageButtonCell> StatusImageButtonCell::make(Size size)
{
    auto cell = std::make_shared<StatusImageButtonCell>(Rect(Point(), size));
    cell->initialize();
    cell->initializeStatusImage();
    return cell;
}

std::shared_ptr<StatusImageButtonCell> StatusImageButtonCell::decode(const Coder& coder)
{
    auto cell = std::make_shared<StatusImageButtonCell>(coder);
    cell->initialize();
    return cell;
}

void StatusImageButtonCell::initializeStatusImage()
{
    const auto& statusButton = button();
    // With no button, the cell stays a plain image-button cell.
    if (!statusButton)
        return;
    statusButton->setDrawsBackground(false);
    statusButton->setImageState(MUVUtils::ButtonImageState(
        MUVIcon::Action::downloadIndicator(), MUVIcon::Action::downloadIndicatorActive(), std::nullopt));
    // The layer is refreshed so the new images show. The 20 × 20 size then replaces the inset size
    // set by initialize.
    statusButton->updateLayer();
    statusButton->setFrameSize({ 20, 20 });
}

} // namespace VURIV
