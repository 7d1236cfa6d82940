#pragma once

#include "Platform/AppKit/TableRowView.hpp"
#include "QRVKUI/Colors/ComponentColor.hpp"

#include <memory>
#include <optional>

namespace QRVKUI {

// A row view that draws its selection from a colour set: the background pair fills it and the
// stroke pair outlines it (the selected colour while the row is emphasized), over the row or, with
// a corner radius above 2, as a rounded shape inset from it.
class QVTableRowView : public platform::TableRowView {
public:
    QVTableRowView(std::shared_ptr<ComponentColor> colors, std::optional<double> cornerRadius);
    QVTableRowView(std::optional<platform::Color> emphasizedColor, std::optional<platform::Color> unemphasizedColor,
        std::optional<platform::Color> strokeColor, std::optional<platform::Color> unemphasizedStrokeColor,
        std::optional<double> cornerRadius);
    // Fills with the colour, darker by half when not emphasized; outlines lighter by 0.2.
    QVTableRowView(platform::Color color, std::optional<double> cornerRadius);
    explicit QVTableRowView(const platform::Coder& coder);

    std::string className() const override { return "QRVKUI.QVTableRowView"; }

    // The setters store, and the caller asks for a redraw; new colours also tell the cells the style
    // their texts read on.
    virtual double cornerRadius() const { return m_cornerRadius; }
    virtual void setCornerRadius(double radius) { m_cornerRadius = radius; }
    virtual const std::shared_ptr<ComponentColor>& colors() const { return m_colors; }
    virtual void setColors(std::shared_ptr<ComponentColor> colors);
    virtual double lineWidth() const { return m_lineWidth; }
    virtual void setLineWidth(double width) { m_lineWidth = width; }

    void drawSelection(const platform::Rect& dirtyRect) override;
    // The cells' texts read on the selection this row draws: emphasized (light text) on a dark fill,
    // normal on a light one, whether or not the table has the keyboard.
    platform::BackgroundStyle interiorBackgroundStyle() const override;

private:
    // The fill of the selection as drawn. The default set's unemphasized fill is the table's own
    // ground, which no one could tell from the rows: the platform's unemphasized grey stands in.
    platform::Color selectionFill(bool emphasized) const;

    double m_cornerRadius = 0;
    std::shared_ptr<ComponentColor> m_colors = std::make_shared<ComponentColor>();
    double m_lineWidth = 0;
};

} // namespace QRVKUI
