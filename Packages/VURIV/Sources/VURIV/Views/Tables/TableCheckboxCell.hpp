#pragma once

#include "Platform/AppKit/TableCellView.hpp"

#include <memory>

namespace VURIV {

class PanelButton;

// A cell holding one green toggle switch (28 × 16), kept centred. The owner wires its target and
// action. Main thread only.
class TableCheckboxCell : public platform::TableCellView {
public:
    // Cells are made with make() (or decode() for interface files), which set them up once they
    // are shared; the constructors alone leave the cell empty.
    static std::shared_ptr<TableCheckboxCell> make(platform::Size size);
    static std::shared_ptr<TableCheckboxCell> make(const platform::Rect& frame);
    static std::shared_ptr<TableCheckboxCell> decode(const platform::Coder& coder);
    using platform::TableCellView::TableCellView;

    std::string className() const override { return "VURIV.TableCheckboxCell"; }

    const std::shared_ptr<PanelButton>& button() const { return m_button; }

    void setFrameSize(const platform::Size& size) override;

private:
    void initialize();

    std::shared_ptr<PanelButton> m_button;
};

} // namespace VURIV
