/*
 * Lays out a scrollable strip of ThumbnailSelectorButtons inside a flipped document view and
 * passes clicks on to the owner as identifier events. Construction builds the text layer and sets
 * up the scroll view, but only attachScrollView adds the scroll view as a subview; it needs the
 * view to be shared and runs from make, awakeFromNib, a move into a superview and load. load swaps
 * the button set and points each button's target and action at this view; respondsToAction and
 * performAction route that action to handleThumbnailSelected, which calls the event handler.
 * relayout also runs on each frame-size change once the text layer exists.
 */
#include "VURIV/Controls/ThumbnailSelector/ThumbnailSelectorView.hpp"

#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

namespace VURIV {

using namespace platform;
using MUVUtils::MUVColor;

namespace {
    // The action each thumbnail is given in load; respondsToAction and performAction match it by
    // string equality.
    constexpr const char* thumbnailAction = "handleThumbnailSelected:";
} // namespace

std::shared_ptr<ThumbnailSelectorView> ThumbnailSelectorView::make(const Rect& frame)
{
    auto view = std::make_shared<ThumbnailSelectorView>(frame);
    view->attachScrollView();
    return view;
}

ThumbnailSelectorView::ThumbnailSelectorView()
    : ThumbnailSelectorView(Rect {})
{
}

ThumbnailSelectorView::ThumbnailSelectorView(const Rect& frame)
    : LayerControl(frame)
    , m_scrollView(std::make_shared<ScrollView>())
{
    initialize();
}

ThumbnailSelectorView::ThumbnailSelectorView(const Coder& coder)
    : LayerControl(coder)
    , m_scrollView(std::make_shared<ScrollView>())
{
    initialize();
}

void ThumbnailSelectorView::initialize()
{
    m_textLayer = QRVKUI::ActionCATextLayer::basicTextLayer("Loading...", Font::systemFontOfSize(16),
        MUVColor::gray().withAlphaComponent(0.5), TextLayerAlignmentMode::center, ContentsGravity::bottomLeft,
        TextLayerTruncationMode::end);
    setCornerRadius(UIConstants::componentCornerRadiusRegular);
    setBackgroundColor(MUVColor::componentBackgroundColor());
    layer()->addSublayer(m_textLayer);
    // Transparent, so that the text on the control's own layer shows through.
    m_scrollView->setDrawsBackground(false);
    m_scrollView->setAutohidesScrollers(true);
    m_scrollView->setHasHorizontalScroller(true);
    m_scrollView->setHasVerticalScroller(false);
    m_scrollView->setUsesPredominantAxisScrolling(true);
    m_scrollView->setAllowsMagnification(false);
    m_scrollView->setDocumentView(m_flippedDocumentView);
}

void ThumbnailSelectorView::attachScrollView()
{
    // weak_from_this yields nothing until a shared_ptr owns the view, so attaching waits for a
    // later call; the superview check keeps repeated calls from adding the scroll view twice.
    auto self = weak_from_this().lock();
    if (!self || m_scrollView->superview() == self)
        return;
    addSubview(m_scrollView);
    QRVKUtils::addEqualEdgesConstraintsToSuperview(*m_scrollView, 750, 0);
    m_scrollView->setFrame(bounds());
}

void ThumbnailSelectorView::viewDidMoveToSuperview()
{
    LayerControl::viewDidMoveToSuperview();
    attachScrollView();
}

void ThumbnailSelectorView::load(std::vector<std::shared_ptr<ThumbnailSelectorButton>> thumbnails)
{
    // Old buttons lose their target and action as well, so one still held elsewhere no longer
    // sends to this view.
    for (auto& old : m_thumbnails) {
        old->removeFromSuperview();
        old->setTarget(nullptr);
        old->setAction({});
    }
    attachScrollView();
    // For a view not yet shared this pointer is empty, and the new buttons get no target.
    auto self = std::static_pointer_cast<Responder>(weak_from_this().lock());
    for (auto& thumbnail : thumbnails) {
        m_flippedDocumentView->addSubview(thumbnail);
        thumbnail->setTarget(self);
        thumbnail->setAction(thumbnailAction);
    }
    m_thumbnails = std::move(thumbnails);
    relayout();
}

void ThumbnailSelectorView::relayout()
{
    const Size size = frame().size;
    if (auto own = layer())
        QRVKUtils::setFrameSize(*own, size);
    // The text is 20 high, inset 10 on each side, then centred vertically: a 300-wide view gives a
    // 280 × 20 layer at x 10.
    QRVKUtils::setFrameSize(*m_textLayer, { size.width - 20, 20 });
    QRVKUtils::setFrameOrigin(*m_textLayer, { 10, m_textLayer->frame().minY() });
    QRVKUtils::centerVerticalInSuperlayer(*m_textLayer);
    // The text shows only while the list is empty.
    m_textLayer->setHidden(!m_thumbnails.empty());

    const double p = m_padding;
    const Size button = m_buttonSize;
    const double rowStep = p + button.height;
    // With padding 8, 48-high buttons and one row, rowStep is 56 and the document is 3 · 8 + 48 =
    // 72 high.
    const double documentHeight = 3 * p + button.height * m_numberOfRows;
    // The height first, so that thumbnails centre in the document view as it will be.
    m_flippedDocumentView->setFrameSize({ m_flippedDocumentView->frame().width(), documentHeight });
    Point position { p, p };
    for (auto& thumbnail : m_thumbnails) {
        thumbnail->setFrameOrigin(position);
        thumbnail->setFrameSize(button);
        thumbnail->setImageSize(m_imageSize.value_or(Size { button.width - 2, button.height - 2 }));
        thumbnail->relayout();
        if (m_numberOfRows == 1)
            QRVKUtils::centerVerticalInSuperview(*thumbnail);
        position.y += rowStep;
        // Each button moves the slot down a row; when the next row would reach past the view's
        // height, the slot starts a new column at the top. With a 72-high view, y goes from 8 to
        // 64, and 72 < 64 + 56, so the next button lands at x 8 + 8 + 48 = 64, y 8.
        if (size.height < position.y + rowStep)
            position = { position.x + p + button.width, p };
    }
    // position.x is now the slot after the last button; with no thumbnails the width is 8 + 48 + 8
    // = 64.
    m_flippedDocumentView->setFrameSize({ position.x + button.width + p, 3 * p + button.height * m_numberOfRows });
}

void ThumbnailSelectorView::handleThumbnailSelected(const std::shared_ptr<ThumbnailSelectorButton>& sender)
{
    // Clicks from a button without an identifier, or while no handler is set, are dropped.
    if (!sender || !sender->id() || !m_eventHandler)
        return;
    m_eventHandler(Event { *sender->id() });
}

void ThumbnailSelectorView::awakeFromNib()
{
    LayerControl::awakeFromNib();
    attachScrollView();
    relayout();
}

void ThumbnailSelectorView::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    // relayout dereferences the text layer, which initialize creates, so a resize before that
    // skips layout.
    if (m_textLayer)
        relayout();
}

bool ThumbnailSelectorView::respondsToAction(const std::string& selector) const
{
    return selector == thumbnailAction || LayerControl::respondsToAction(selector);
}

bool ThumbnailSelectorView::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == thumbnailAction) {
        // The action counts as handled even when handleThumbnailSelected drops it.
        handleThumbnailSelected(senderAs<ThumbnailSelectorButton>(sender));
        return true;
    }
    return LayerControl::performAction(selector, sender);
}

} // namespace VURIV
