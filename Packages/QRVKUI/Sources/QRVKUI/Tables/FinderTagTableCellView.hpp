#pragma once

#include "QRVKUI/Layers/ActionLayers.hpp"
#include "QRVKUI/Tables/TableCellView.hpp"
#include "QRVKUtils/FileSystem/Tags/FinderTag.hpp"

#include <memory>
#include <optional>

namespace QRVKUI {

// A text cell that shows a file's tags as a row of overlapping coloured dots at its right edge,
// with the tags' description beside them. Laid out by hand whenever its size changes.
class FinderTagTableCellView : public TableCellView {
public:
    FinderTagTableCellView(QRVKUtils::FinderTagGroup finderTags, std::optional<platform::Size> size);
    explicit FinderTagTableCellView(const platform::Rect& frame);
    explicit FinderTagTableCellView(const platform::Coder& coder);
    // The cell with its label and dots made at once.
    static std::shared_ptr<FinderTagTableCellView> make(
        QRVKUtils::FinderTagGroup finderTags, std::optional<platform::Size> size);

    std::string className() const override { return "QRVKUI.FinderTagTableCellView"; }

    virtual const QRVKUtils::FinderTagGroup& finderTags() const { return m_finderTags; }
    // Rebuilds the dots (their size follows the cell's height at this moment).
    virtual void setFinderTags(QRVKUtils::FinderTagGroup tags);

    // The layer that holds the dots.
    const std::shared_ptr<ActionCALayer>& colorsContainer() const { return m_colorsContainer; }

    void setFrameSize(const platform::Size& size) override;
    void viewWillMoveToSuperview(const std::shared_ptr<platform::View>& superview) override;
    void viewDidMoveToWindow() override;

private:
    // Makes the label and dots; runs once the cell is shared (subviews need that).
    void initialize();
    void updateTags();
    void relayout();

    QRVKUtils::FinderTagGroup m_finderTags;
    std::shared_ptr<ActionCALayer> m_colorsContainer = std::make_shared<ActionCALayer>();
    double m_itemWidth = 24;
    bool m_initialized = false;
};

} // namespace QRVKUI
