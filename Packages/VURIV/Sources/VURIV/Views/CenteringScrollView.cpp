/*
 * Keeps a narrow document centred in a scroll view by swapping in a clip view that reports a
 * shifted document rectangle. The scroll view is built only through make or decode, which then
 * install that clip view. The clip view works its rectangle out again whenever its own size
 * changes, and the owner calls relayout after resizing the document.
 */
#include "VURIV/Views/CenteringScrollView.hpp"

namespace VURIV {

using namespace platform;

Rect CenteringDocumentView::documentRect() const
{
    return m_documentRect.value_or(ClipView::documentRect());
}

void CenteringDocumentView::setFrameSize(const Size& size)
{
    ClipView::setFrameSize(size);
    updateDocumentRect();
}

void CenteringDocumentView::updateDocumentRect()
{
    auto document = documentView();
    const Size clip = frame().size;
    if (!document || document->frame().width() >= clip.width) {
        m_documentRect.reset();
        return;
    }
    const Size size = document->frame().size;
    const double dx = clip.width / 2 - size.width / 2;
    const double dy = clip.height / 2 - size.height / 2;
    // Example: a clip of 400 by 300 and a document of 200 by 100 give dx 100, dy 100 and a
    // rectangle at (-100, -100). A document taller than the clip keeps y at 0.
    m_documentRect = Rect(-dx, dy >= 0 ? -dy : 0, size.width, size.height);
    scrollToPoint({ 0, 0 });
}

CenteringScrollView::CenteringScrollView(MadeHere, const Rect& frame)
    : ScrollView(frame)
{
}

CenteringScrollView::CenteringScrollView(MadeHere, const Coder& coder)
    : ScrollView(coder)
{
}

std::shared_ptr<CenteringScrollView> CenteringScrollView::make(const Rect& frame)
{
    auto view = std::make_shared<CenteringScrollView>(MadeHere(), frame);
    view->initialize();
    return view;
}

std::shared_ptr<CenteringScrollView> CenteringScrollView::decode(const Coder& coder)
{
    auto view = std::make_shared<CenteringScrollView>(MadeHere(), coder);
    view->initialize();
    return view;
}

void CenteringScrollView::initialize()
{
    // Takes the document out of the current clip view before that view is replaced.
    contentView()->setDocumentView(nullptr);
    setContentView(centeringContentView());
}

const std::shared_ptr<CenteringDocumentView>& CenteringScrollView::centeringContentView()
{
    if (!m_centeringContentView)
        m_centeringContentView = std::make_shared<CenteringDocumentView>(Rect(Point(), frame().size));
    return m_centeringContentView;
}

void CenteringScrollView::relayout()
{
    centeringContentView()->updateDocumentRect();
}

} // namespace VURIV
