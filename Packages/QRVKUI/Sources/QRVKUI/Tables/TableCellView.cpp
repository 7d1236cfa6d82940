/*
 * Provides two table cells. TableCellView makes a label sized to its text and, on every resize,
 * puts it 4 in from the left and centres it vertically. It only does this for a label it made
 * itself. ImageTableCellView builds an image layer and a label once, either in make or when the
 * cell first moves into a superview; after that, relayout places them again each time the size
 * changes. Both cells build their label with makeLabel.
 */
#include "QRVKUI/Tables/TableCellView.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include <algorithm>
#include <cmath>

namespace QRVKUI {

namespace {

    // Makes a read-only label with no border, bezel or background, so the row's selection fill
    // shows behind the text. Long text wraps, and the last visible line is cut off.
    std::shared_ptr<platform::TextField> makeLabel(const platform::Rect& frame, const std::string& text,
        const std::shared_ptr<platform::Font>& font, platform::Color color)
    {
        auto field = std::make_shared<platform::TextField>(frame);
        field->setStringValue(text);
        field->setBordered(false);
        field->setBezeled(false);
        field->setDrawsBackground(false);
        field->setEditable(false);
        field->setWraps(true);
        field->setTruncatesLastVisibleLine(true);
        field->setFont(font);
        field->setTextColor(color);
        return field;
    }

} // namespace

// MARK: TableCellView

TableCellView::TableCellView()
    : TableCellView(platform::Rect())
{
}

TableCellView::TableCellView(const platform::Rect& frame)
    : platform::TableCellView(frame)
    , m_font(QRVKUtils::regularSystemFont())
{
}

TableCellView::TableCellView(const platform::Coder& coder)
    : platform::TableCellView(coder)
    , m_font(QRVKUtils::regularSystemFont())
{
}

void TableCellView::createTextField(const std::string& stringValue)
{
    // The label is sized to the text in the cell's font at the moment of this call.
    const platform::Size size = QRVKUtils::sizeFor(*font(), stringValue);
    auto field = makeLabel(platform::Rect({ 0, 0 }, size), stringValue, font(), textColor());
    addSubview(field);
    setTextField(field);
    // Marks the label as this cell's to place. It is set before placeTextField, which otherwise
    // returns at once.
    m_placesTextField = true;
    placeTextField();
}

void TableCellView::setFrameSize(const platform::Size& size)
{
    // The base goes first, so the bounds already have the new height when the label is centred.
    platform::TableCellView::setFrameSize(size);
    placeTextField();
}

void TableCellView::placeTextField()
{
    // Only the label made here: a text field from an interface file keeps the place it was given.
    auto field = textField();
    if (!m_placesTextField || !field)
        return;
    constexpr double textInset = 4;
    // Rounded to whole points. For example, a 24-high cell with a 17-high label gives (24 − 17) /
    // 2 = 3.5, which rounds to 4.
    field->setFrameOrigin({ textInset, std::round((bounds().height() - field->frame().height()) / 2) });
}

// MARK: ImageTableCellView

ImageTableCellView::ImageTableCellView(std::optional<std::string> text, std::shared_ptr<platform::Font> font,
    std::optional<platform::Color> textColor, platform::CGImageRef image, std::optional<platform::Size> size)
    : platform::TableCellView(platform::Rect({ 0, 0 }, size.value_or(defaultSize)))
    , m_image(std::move(image))
    , m_text(std::move(text))
    , m_font(font ? std::move(font) : QRVKUtils::regularSystemFont())
{
    // When no colour is given, the default secondary label colour stays.
    if (textColor)
        m_textColor = *textColor;
    // The image is a square three quarters of the cell's height. With no size given, that is 24 ×
    // 0.75 = 18.
    const double side = frame().height() * 0.75;
    m_imageSize = { side, side };
}

// Has no text or image of its own, so initialize makes neither a label nor a layer for it.
ImageTableCellView::ImageTableCellView(const platform::Rect& frame)
    : platform::TableCellView(frame)
    , m_font(QRVKUtils::regularSystemFont())
{
}

ImageTableCellView::ImageTableCellView(const platform::Coder& coder)
    : platform::TableCellView(coder)
    , m_font(QRVKUtils::regularSystemFont())
{
}

std::shared_ptr<ImageTableCellView> ImageTableCellView::make(std::optional<std::string> text,
    std::shared_ptr<platform::Font> font, std::optional<platform::Color> textColor, platform::CGImageRef image,
    std::optional<platform::Size> size)
{
    auto cell = std::make_shared<ImageTableCellView>(
        std::move(text), std::move(font), std::move(textColor), std::move(image), size);
    // Runs now that the cell is held by a shared pointer. The later call from
    // viewWillMoveToSuperview then returns at once.
    cell->initialize();
    return cell;
}

void ImageTableCellView::viewWillMoveToSuperview(const std::shared_ptr<platform::View>& superview)
{
    // A cell made with a constructor rather than make is built here, before the base is told about
    // the move.
    initialize();
    platform::TableCellView::viewWillMoveToSuperview(superview);
}

void ImageTableCellView::initialize()
{
    // The flag lets both make and the superview hook call this while the layer and label are built
    // only once.
    if (m_initialized)
        return;
    m_initialized = true;
    // The view becomes layer-backed here, before the image layer is added to its layer.
    setWantsLayer(true);
    setTranslatesAutoresizingMaskIntoConstraints(false);
    if (m_text) {
        // The label is one font-bounding-box high and starts past the image and both paddings.
        // With an 18-point image, x is 18 + 2 × 5 = 28. Its width of 600 holds until relayout fits
        // it to the cell.
        const double height = m_font->boundingRectForFont().height();
        auto field = makeLabel(
            platform::Rect(m_imageSize.width + 2 * m_padding, m_padding, 600, height), *m_text, m_font, m_textColor);
        addSubview(field);
        setTextField(field);
    }
    if (m_image) {
        auto layer = platform::Layer::make();
        layer->setFrame(platform::Rect({ m_padding, m_padding }, m_imageSize));
        layer->setCornerRadius(4);
        layer->setMasksToBounds(true);
        layer->setContents(m_image);
        // The image is centred in a layer with a 4-point corner radius and clipped to those
        // rounded bounds.
        layer->setContentsGravity(platform::ContentsGravity::center);
        this->layer()->addSublayer(layer);
        m_imageLayer = layer;
    }
    relayout();
}

void ImageTableCellView::setFrameSize(const platform::Size& size)
{
    platform::TableCellView::setFrameSize(size);
    // A resize before initialize has nothing to place yet, so it is skipped.
    if (m_initialized)
        relayout();
}

void ImageTableCellView::relayout()
{
    // At a width of 4 or less, nothing is moved; the layout from the last wider size stays.
    if (frame().width() <= 4)
        return;
    auto field = textField();
    // With both an image and a label, the image sits one padding from the left and is centred
    // vertically. The label starts one padding past the image's right edge and takes the rest of
    // the width less one padding, but never less than 4. For example, in a 200-wide cell with an
    // 18-point image, the label starts at 28 and is 167 wide.
    if (m_imageLayer && field) {
        auto imageFrame = m_imageLayer->frame();
        imageFrame.origin.x = m_padding;
        m_imageLayer->setFrame(imageFrame);
        QRVKUtils::centerVerticalInSuperlayer(*m_imageLayer);
        auto fieldFrame = field->frame();
        fieldFrame.origin.x = m_imageLayer->frame().maxX() + m_padding;
        fieldFrame.size.width = std::max(4.0, frame().width() - fieldFrame.origin.x - m_padding);
        field->setFrame(fieldFrame);
    } else if (m_imageLayer) {
        // With only an image, it is centred both ways.
        QRVKUtils::centerInSuperlayer(*m_imageLayer);
    } else if (field) {
        auto fieldFrame = field->frame();
        fieldFrame.origin.x = m_padding;
        // With only a label, it fills the width less a padding on each side: 200 becomes 190.
        fieldFrame.size.width = std::max(4.0, frame().width() - 2 * m_padding);
        field->setFrame(fieldFrame);
    }
    // Whatever the case above, the label is then centred vertically.
    if (field)
        QRVKUtils::centerVerticalInSuperview(*field);
}

} // namespace QRVKUI
