#pragma once

#include "QRVKUI/Colors/ComponentColor.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"
#include "QRVKUtils/Extensions/Foundation/AudioNumericExtensions.hpp"

#include <memory>
#include <string>

namespace VURIV {

// Selects a sub-range of an output range with one horizontal bar whose active part's two ends are
// the handles: a click moves the nearer end, a drag keeps moving it. Bar positions are fractions
// from 0 to 1; the selection is reported through a power-law taper. Optional texts at both ends
// show the selected values with a unit. The action goes out on release (and on drags when
// continuous). Main thread only.
class RangeSlider : public QRVKUI::LayerControl {
public:
    enum class Side { lower, upper };
    using Range = QRVKUtils::ClosedRange<double>;

    RangeSlider();
    explicit RangeSlider(const platform::Rect& frame);
    // From an interface file: the control's properties, then optional "showText", "decimalPlaces",
    // "barheight", "taper" and "valueLabel".
    explicit RangeSlider(const platform::Coder& coder);

    std::string className() const override { return "VURIV.RangeSlider"; }

    bool showText() const { return m_showText; }
    virtual void setShowText(bool show);
    int decimalPlaces() const { return m_decimalPlaces; }
    virtual void setDecimalPlaces(int places) { m_decimalPlaces = places; }
    double barheight() const { return m_barheight; }
    virtual void setBarheight(double height);
    Range outputRange() const { return m_outputRange; }
    virtual void setOutputRange(Range range);
    double taper() const { return m_taper; }
    // A taper of zero or less (or not finite) is ignored.
    virtual void setTaper(double taper);
    // The selection in the output range.
    virtual Range taperedValue() const;
    // Stored as bar fractions, each end clamped into the output range first. No action.
    virtual void setTaperedValue(Range range);
    const std::string& valueLabel() const { return m_valueLabel; }
    virtual void setValueLabel(std::string label) { m_valueLabel = std::move(label); }
    // The bar's colours and the texts' (the text entry's unselected colour); every write recolours.
    // A fresh slider has the library's default set; on a light window the control text colour stands
    // in for the palette's light text colour, which would vanish there.
    const std::shared_ptr<QRVKUI::ComponentColor>& colors() const { return m_colors; }
    virtual void setColors(std::shared_ptr<QRVKUI::ComponentColor> colors);
    // Moves one end to a value of the output range, kept between the range's bound and the other
    // end. No action.
    virtual void set(Side side, double taperedValue);

    // The selection as bar fractions, and the end the current or last press moves.
    Range value() const { return m_value; }
    Side adjust() const { return m_adjust; }
    const std::shared_ptr<QRVKUI::ActionCALayer>& backgroundLayer() const { return m_backgroundLayer; }
    const std::shared_ptr<QRVKUI::ActionCALayer>& activeLayer() const { return m_activeLayer; }
    const std::shared_ptr<QRVKUI::ActionCATextLayer>& lowerTextLayer() const { return m_lowerTextLayer; }
    const std::shared_ptr<QRVKUI::ActionCATextLayer>& upperTextLayer() const { return m_upperTextLayer; }

    // The text of one end: cut (not rounded) to the places, "–" when not a finite, showable number.
    static std::string valueText(double value, int decimalPlaces);

    // The base's, then alpha 1.0 or 0.5, the active part hidden while disabled and, with texts,
    // "-" in both while disabled.
    void setEnabled(bool enabled) override;
    void setFrameSize(const platform::Size& size) override;
    bool acceptsFirstResponder() const override { return true; }
    // The keyboard moves one end at a time, the one the focus ring goes round: Tab brings it to the
    // lower end (Shift-Tab to the upper), Tab again goes on to the upper end (Shift-Tab back to the
    // lower) before it leaves the slider, and a click picks the end it moves.
    bool becomeFirstResponder() override;
    // Round the keyed end, within the bar's span (the ring's outset included).
    platform::Rect focusRingMaskBounds() const override;
    void keyDown(const platform::Event& event) override;
    // Either arrow pair moves the keyed end a twentieth of the track (Left and Down towards the
    // start), Page Up and Page Down a tenth, Home and End as far as it goes towards the track's start
    // or end (no further than the other end); the action goes out as at the end of a drag.
    bool performKeyboardStep(int step, bool vertical) override;
    bool performKeyboardLimit(bool toMaximum) override;
    bool performKeyboardPage(int direction) override;
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;

private:
    void setUp();
    void updateColors();
    void viewDidChangeEffectiveAppearance() override;
    void layout() override;
    void updateTexts();
    double fraction(const platform::Event& event) const;
    void place(Side side, double fraction);
    // Moves the keyed end towards `fraction`, as far as the track and the other end let it, then
    // finishes as a drag does.
    void moveKeyedEnd(double fraction);
    void finish();

    std::shared_ptr<QRVKUI::ActionCALayer> m_backgroundLayer = std::make_shared<QRVKUI::ActionCALayer>();
    std::shared_ptr<QRVKUI::ActionCALayer> m_activeLayer = std::make_shared<QRVKUI::ActionCALayer>();
    std::shared_ptr<QRVKUI::ActionCATextLayer> m_lowerTextLayer;
    std::shared_ptr<QRVKUI::ActionCATextLayer> m_upperTextLayer;
    bool m_showText = false;
    int m_decimalPlaces = 1;
    double m_barheight = 8;
    Range m_outputRange { 0, 1 };
    Range m_value { 0, 1 };
    double m_taper = 1.5;
    std::string m_valueLabel;
    Side m_adjust = Side::lower;
    std::shared_ptr<QRVKUI::ComponentColor> m_colors;
};

} // namespace VURIV
