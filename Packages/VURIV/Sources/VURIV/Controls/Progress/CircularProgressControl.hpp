#pragma once

#include "VURIV/Controls/Progress/CircularProgressLayer.hpp"

#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <functional>
#include <memory>

namespace VURIV {

class PanelButton;

// The ring progress as a control: the ring is inset by 2 points on every side and centred, and the
// control's double value is the ring's progress. Main thread only.
class CircularProgressControl : public QRVKUI::LayerControl {
public:
    CircularProgressControl();
    explicit CircularProgressControl(const platform::Rect& frame);
    explicit CircularProgressControl(const platform::Coder& coder);

    std::string className() const override { return "VURIV.CircularProgressControl"; }

    virtual platform::Color progressColor() const { return m_progressLayer->progressColor(); }
    virtual void setProgressColor(platform::Color color) { m_progressLayer->setProgressColor(color); }
    virtual platform::Color trackColor() const { return m_progressLayer->trackColor(); }
    virtual void setTrackColor(platform::Color color) { m_progressLayer->setTrackColor(color); }
    virtual const std::shared_ptr<CircularProgressLayer>& progressLayer() const { return m_progressLayer; }
    // Only replaces the reference.
    virtual void setProgressLayer(std::shared_ptr<CircularProgressLayer> layer) { m_progressLayer = std::move(layer); }
    virtual double progress() const { return m_progressLayer->progress(); }
    virtual void setProgress(double progress) { m_progressLayer->setProgress(progress); }

    double doubleValue() const override { return progress(); }
    void setDoubleValue(double value) override { setProgress(value); }

    void setFrameSize(const platform::Size& size) override;
    void awakeFromNib() override;

protected:
    // Sizes the ring to the control inset by 2 and centres it.
    void sizeRing();

private:
    void initialize();

    std::shared_ptr<CircularProgressLayer> m_progressLayer;
};

// The ring with a reset button over it, with which the user cancels: the button sends the control's
// action to its target and then calls the event handler. Main thread only.
class CircularProgressCancelableControl : public CircularProgressControl {
public:
    CircularProgressCancelableControl();
    explicit CircularProgressCancelableControl(const platform::Rect& frame);
    explicit CircularProgressCancelableControl(const platform::Coder& coder);

    std::string className() const override { return "VURIV.CircularProgressCancelableControl"; }

    const std::shared_ptr<PanelButton>& cancelButton() const { return m_cancelButton; }
    virtual const std::function<void()>& eventHandler() const { return m_eventHandler; }
    virtual void setEventHandler(std::function<void()> handler) { m_eventHandler = std::move(handler); }

    // The button's action.
    void handleButton(const std::shared_ptr<platform::ActionSender>& sender);

    void setFrameSize(const platform::Size& size) override;
    void awakeFromNib() override;
    void layout() override;
    void viewDidMoveToWindow() override;
    void viewDidMoveToSuperview() override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

    // A control with its button in place; the plain constructors place it once the control is
    // owned and moved into a superview.
    static std::shared_ptr<CircularProgressCancelableControl> make(const platform::Rect& frame);
    static std::shared_ptr<CircularProgressCancelableControl> decode(const platform::Coder& coder);

private:
    void connectButton();
    void placeButton();

    std::shared_ptr<PanelButton> m_cancelButton;
    std::function<void()> m_eventHandler;
};

} // namespace VURIV
