#pragma once

#include "QRVKUI/Tables/QVTableRowView.hpp"

namespace VURIV {

// A row view in the product's selection colours, taken from the palette when it is made. The base's
// colour-taking constructors are not offered here.
class MUVTableRowView : public QRVKUI::QVTableRowView {
public:
    explicit MUVTableRowView(std::optional<double> cornerRadius);
    explicit MUVTableRowView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.MUVTableRowView"; }
};

} // namespace VURIV
