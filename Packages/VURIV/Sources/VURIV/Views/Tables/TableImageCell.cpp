/*
 * Builds a cell showing an image in a rounded, clipped layer next to a non-editable text field.
 * make(text, …) fills in the text, image, image size and font before calling initialize, which
 * reads them. The rect and coder factories leave the text empty and the image null, so they add
 * neither. relayout repositions the image layer on every resize: at the leading edge and
 * vertically centred beside text, or centred when it is shown alone.
 */
#include "VURIV/Views/Tables/TableImageCell.hpp"

#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/LayoutConstraint.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

namespace VURIV {

using namespace platform;

Size TableImageCell::defaultSize()
{
    static const Size size { 200, UIConstants::tableRowHeight };
    return size;
}

std::shared_ptr<TableImageCell> TableImageCell::make(
    std::string text, std::shared_ptr<Font> font, std::shared_ptr<Image> image, std::optional<Size> size)
{
    const Size frameSize = size.value_or(defaultSize());
    auto cell = std::make_shared<TableImageCell>(Rect(Point(), frameSize));
    cell->m_text = std::move(text);
    cell->m_image = std::move(image);
    // For a height of 32, the image is 24 × 24. The other factories keep the 20 × 20 default.
    cell->m_imageSize = { 0.75 * frameSize.height, 0.75 * frameSize.height };
    // A null font keeps the small system font set by the constructor.
    if (font)
        cell->m_font = std::move(font);
    cell->initialize();
    return cell;
}

std::shared_ptr<TableImageCell> TableImageCell::make(const Rect& frame)
{
    auto cell = std::make_shared<TableImageCell>(frame);
    cell->initialize();
    return cell;
}

std::shared_ptr<TableImageCell> TableImageCell::decode(const Coder& coder)
{
    auto cell = std::make_shared<TableImageCell>(coder);
    cell->initialize();
    return cell;
}

TableImageCell::TableImageCell(const Rect& frame)
    : TableCellView(frame)
    , m_font(QRVKUtils::smallSystemFont())
{
}

TableImageCell::TableImageCell(const Coder& coder)
    : TableCellView(coder)
    , m_font(QRVKUtils::smallSystemFont())
{
}

void TableImageCell::initialize()
{
    setWantsLayer(true);
    setAppearance(QRVKUtils::darkAppearance());
    setTranslatesAutoresizingMaskIntoConstraints(false);
    // The base cell's own text field and image view are removed, so only the ones built here show.
    if (auto field = textField()) {
        field->removeFromSuperview();
        setTextField(nullptr);
    }
    if (auto view = imageView()) {
        view->removeFromSuperview();
        setImageView(nullptr);
    }
    const double textHeight = QRVKUtils::fontHeight(*m_font);
    // The text starts after the image with padding on both sides. With padding 5 and a 24-point
    // image, the text starts at 34.
    const double textInset = 2 * m_padding + m_imageSize.width;
    if (!m_text.empty()) {
        auto field = std::make_shared<TextField>(Rect(textInset, m_padding, 600, textHeight));
        field->setStringValue(m_text);
        field->setBordered(false);
        field->setDrawsBackground(false);
        field->setEditable(false);
        field->setWraps(true);
        field->setTruncatesLastVisibleLine(true);
        field->setFont(m_font);
        field->setTextColor(MUVUtils::MUVColor::textColor());
        addSubview(field);
        setTextField(field);
    }
    if (m_image) {
        m_imageLayer = std::make_shared<Layer>();
        m_imageLayer->setFrame({ m_padding, m_padding, m_imageSize.width, m_imageSize.height });
        m_imageLayer->setCornerRadius(UIConstants::componentCornerRadiusSmall);
        m_imageLayer->setMasksToBounds(true);
        m_imageLayer->setContents(m_image);
        m_imageLayer->setContentsGravity(ContentsGravity::resizeAspectFill);
        layer()->addSublayer(m_imageLayer);
    }
    // The text's leading inset is textInset when there is an image and only the padding when there
    // is not.
    if (auto field = textField())
        QRVKUtils::addCenteredConstraintsToSuperview(
            *field, LayoutPriority(750), m_image ? textInset : m_padding, m_padding);
    relayout();
}

void TableImageCell::relayout()
{
    // With no image, there is nothing to place.
    if (!m_imageLayer)
        return;
    if (!m_text.empty()) {
        // x is pinned to the padding and y is kept, then the layer is centred vertically in the
        // cell's layer.
        QRVKUtils::setFrameOrigin(*m_imageLayer, { m_padding, m_imageLayer->frame().origin.y });
        QRVKUtils::centerVerticalInSuperlayer(*m_imageLayer);
    } else {
        QRVKUtils::centerInSuperlayer(*m_imageLayer);
    }
}

void TableImageCell::setFrameSize(const Size& size)
{
    TableCellView::setFrameSize(size);
    relayout();
}

} // namespace VURIV
