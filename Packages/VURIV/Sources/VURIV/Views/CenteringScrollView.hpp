#pragma once

#include "Platform/AppKit/ClipView.hpp"
#include "Platform/AppKit/ScrollView.hpp"

#include <memory>
#include <optional>

namespace VURIV {

// The clip view of a centring scroll view: while its document is narrower than itself it reports
// a document rectangle that puts the document in the middle (horizontally, and vertically when it
// is also shorter). Main thread only.
class CenteringDocumentView : public platform::ClipView {
public:
    using platform::ClipView::ClipView;

    std::string className() const override { return "VURIV.CenteringDocumentView"; }

    // The centring rectangle while there is one, else the base's.
    platform::Rect documentRect() const override;
    void setFrameSize(const platform::Size& size) override;
    // Works the rectangle out again from the document's size and scrolls to (0, 0) while centring.
    void updateDocumentRect();

private:
    std::optional<platform::Rect> m_documentRect;
};

// A scroll view that keeps a document narrower than the visible area centred instead of pinned to
// the leading edge. The owner sets the document view after construction and calls relayout() after
// changing the document's size. Main thread only.
class CenteringScrollView : public platform::ScrollView {
    // Only make() and decode() can name it: a scroll view built any other way would lack the
    // centring clip view, which can only go in once the scroll view is shared.
    struct MadeHere {
        explicit MadeHere() = default;
    };

public:
    static std::shared_ptr<CenteringScrollView> make(const platform::Rect& frame);
    static std::shared_ptr<CenteringScrollView> decode(const platform::Coder& coder);
    CenteringScrollView(MadeHere, const platform::Rect& frame);
    CenteringScrollView(MadeHere, const platform::Coder& coder);

    std::string className() const override { return "VURIV.CenteringScrollView"; }

    void relayout();

private:
    void initialize();
    // Made on first use, with the scroll view's size at that moment.
    const std::shared_ptr<CenteringDocumentView>& centeringContentView();

    std::shared_ptr<CenteringDocumentView> m_centeringContentView;
};

} // namespace VURIV
