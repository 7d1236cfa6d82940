#pragma once

#include "VURIV/Controls/Progress/HorizontalProgressLayer.hpp"

#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <memory>

namespace VURIV {

// The horizontal bar as a control: its layer covers the control, its double value is the bar's
// progress, and indeterminate progress pulses the whole bar's opacity. Main thread only.
class HorizontalProgressControl : public QRVKUI::LayerControl {
public:
    HorizontalProgressControl();
    explicit HorizontalProgressControl(const platform::Rect& frame);
    explicit HorizontalProgressControl(const platform::Coder& coder);

    std::string className() const override { return "VURIV.HorizontalProgressControl"; }

    const std::shared_ptr<HorizontalProgressLayer>& progressLayer() const { return m_progressLayer; }

    virtual bool isIndeterminate() const { return m_isIndeterminate; }
    // True starts an endless 1.5 s opacity pulse under the key "opacity"; false removes it.
    virtual void setIndeterminate(bool indeterminate);
    virtual double progress() const { return doubleValue(); }
    virtual void setProgress(double progress) { setDoubleValue(progress); }

    double doubleValue() const override { return m_progressLayer->progress(); }
    void setDoubleValue(double value) override { m_progressLayer->setProgress(value); }

    void setFrameSize(const platform::Size& size) override;
    void awakeFromNib() override;

private:
    void initialize();

    std::shared_ptr<HorizontalProgressLayer> m_progressLayer;
    bool m_isIndeterminate = false;
};

} // namespace VURIV
