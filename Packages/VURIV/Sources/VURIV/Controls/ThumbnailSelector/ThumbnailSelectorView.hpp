#pragma once

#include "VURIV/Controls/ThumbnailSelector/ThumbnailSelectorButton.hpp"

#include "QRVKUI/Layers/ActionLayers.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ScrollView;
}

namespace VURIV {

// A horizontally scrolling strip of thumbnails laid out in columns from the top left, with a grey
// "Loading..." text while it has none. A click on a thumbnail with an identifier reaches the owner
// as `selected`; the view keeps no selection. Main thread only.
class ThumbnailSelectorView : public QRVKUI::LayerControl {
public:
    struct Event {
        // The identifier of the thumbnail clicked.
        std::string selected;
    };

    // A view with its scroll view in place. The constructors leave adding it to make(), to
    // awakeFromNib, or to the first move into a superview, as a view can take subviews only once it
    // is shared.
    static std::shared_ptr<ThumbnailSelectorView> make(const platform::Rect& frame);
    ThumbnailSelectorView();
    explicit ThumbnailSelectorView(const platform::Rect& frame);
    explicit ThumbnailSelectorView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.ThumbnailSelectorView"; }

    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<QRVKUI::FlippedView>& documentView() const { return m_flippedDocumentView; }
    const std::shared_ptr<QRVKUI::ActionCATextLayer>& textLayer() const { return m_textLayer; }
    // Plain values, used at the next layout.
    platform::Size buttonSize() const { return m_buttonSize; }
    void setButtonSize(platform::Size size) { m_buttonSize = size; }
    // Absent: the button size less 2 each way.
    std::optional<platform::Size> imageSize() const { return m_imageSize; }
    void setImageSize(std::optional<platform::Size> size) { m_imageSize = size; }
    double padding() const { return m_padding; }
    void setPadding(double padding) { m_padding = padding; }
    int numberOfRows() const { return m_numberOfRows; }
    void setNumberOfRows(int rows) { m_numberOfRows = rows; }
    const std::function<void(const Event&)>& eventHandler() const { return m_eventHandler; }
    void setEventHandler(std::function<void(const Event&)> handler) { m_eventHandler = std::move(handler); }
    const std::vector<std::shared_ptr<ThumbnailSelectorButton>>& thumbnails() const { return m_thumbnails; }

    // Detaches the current thumbnails, adds the new ones with this view as their target, lays out.
    virtual void load(std::vector<std::shared_ptr<ThumbnailSelectorButton>> thumbnails);
    virtual void relayout();
    virtual void reset() { relayout(); }
    // The thumbnails' action.
    virtual void handleThumbnailSelected(const std::shared_ptr<ThumbnailSelectorButton>& sender);

    void awakeFromNib() override;
    void viewDidMoveToSuperview() override;
    void setFrameSize(const platform::Size& size) override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

protected:
    virtual void initialize();

private:
    // Adds the scroll view, tied to the edges; once shared, once only.
    void attachScrollView();

    std::shared_ptr<QRVKUI::FlippedView> m_flippedDocumentView = std::make_shared<QRVKUI::FlippedView>();
    std::shared_ptr<platform::ScrollView> m_scrollView;
    platform::Size m_buttonSize { 48, 48 };
    std::optional<platform::Size> m_imageSize;
    double m_padding = 8;
    int m_numberOfRows = 1;
    std::function<void(const Event&)> m_eventHandler;
    std::shared_ptr<QRVKUI::ActionCATextLayer> m_textLayer;
    std::vector<std::shared_ptr<ThumbnailSelectorButton>> m_thumbnails;
};

} // namespace VURIV
