#pragma once

#include "Platform/AppKit/TableCellView.hpp"

#include <memory>

namespace VURIV {

class ImageButton;

// A cell holding one image button, first framed by the cell inset by `margin`, kept centred. Main
// thread only.
class TableImageButtonCell : public platform::TableCellView {
public:
    // Cells are made with make() (or decode() for interface files), which set them up once they
    // are shared; the constructors alone leave the cell empty.
    static std::shared_ptr<TableImageButtonCell> make(platform::Size size);
    static std::shared_ptr<TableImageButtonCell> make(const platform::Rect& frame);
    static std::shared_ptr<TableImageButtonCell> decode(const platform::Coder& coder);
    using platform::TableCellView::TableCellView;

    std::string className() const override { return "VURIV.TableImageButtonCell"; }

    const std::shared_ptr<ImageButton>& button() const { return m_button; }
    double margin() const { return m_margin; }
    void setMargin(double margin) { m_margin = margin; }

    void setFrameSize(const platform::Size& size) override;

protected:
    void initialize();

private:
    std::shared_ptr<ImageButton> m_button;
    double m_margin = 5.0;
};

// An image-button cell whose button shows the download indicator's two images. From an interface
// file it is a plain image-button cell.
class StatusImageButtonCell : public TableImageButtonCell {
public:
    static std::shared_ptr<StatusImageButtonCell> make(platform::Size size);
    static std::shared_ptr<StatusImageButtonCell> decode(const platform::Coder& coder);
    using TableImageButtonCell::TableImageButtonCell;

    std::string className() const override { return "VURIV.StatusImageButtonCell"; }

private:
    void initializeStatusImage();
};

} // namespace VURIV
