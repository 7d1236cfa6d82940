#pragma once

#include "VURIV/Controls/Progress/HorizontalProgressControl.hpp"

#include "Platform/Graphics/CGImage.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace VURIV {

class PanelButton;

// A status panel of fixed design, 439 × 72 by default: an image at the left, one line of text, a
// thin bar under it and, while cancelling is allowed, a close button right of the bar. A cancel
// from the button, Escape or Command-period sets isCanceled and reports `cancel`; what cancelling
// means is up to the owner. Main thread only.
class ProgressPanelControl : public QRVKUI::LayerControl {
public:
    enum class Event { cancel };

    static inline const platform::Rect defaultSize { 0, 0, 439, 72 };

    ProgressPanelControl();
    explicit ProgressPanelControl(const platform::Rect& frame);
    explicit ProgressPanelControl(const platform::Coder& coder);

    // A panel with its bar and button in place; the plain constructors place them once the panel
    // is owned and moved into a superview.
    static std::shared_ptr<ProgressPanelControl> make(const platform::Rect& frame = defaultSize);
    static std::shared_ptr<ProgressPanelControl> decode(const platform::Coder& coder);

    std::string className() const override { return "VURIV.ProgressPanelControl"; }

    virtual const std::function<void(Event)>& eventHandler() const { return m_eventHandler; }
    virtual void setEventHandler(std::function<void(Event)> handler) { m_eventHandler = std::move(handler); }
    virtual const std::shared_ptr<QRVKUI::ActionCATextLayer>& textLayer() const { return m_textLayer; }
    virtual const std::shared_ptr<QRVKUI::ActionCALayer>& imageLayer() const { return m_imageLayer; }
    virtual const std::shared_ptr<HorizontalProgressControl>& progressIndicator() const { return m_progressIndicator; }
    // The application icon at its full size, unless replaced.
    virtual const platform::CGImageRef& defaultImage() const { return m_defaultImage; }
    virtual void setDefaultImage(platform::CGImageRef image) { m_defaultImage = std::move(image); }
    // A 20 × 20 close button aimed at the panel.
    virtual const std::shared_ptr<PanelButton>& cancelButton() const { return m_cancelButton; }
    virtual bool allowCancel() const { return m_allowCancel; }
    // Shows or hides the cancel button and lays the panel out again.
    virtual void setAllowCancel(bool allow);
    virtual bool isCanceled() const { return m_isCanceled; }
    // The bar's progress: clamped to 0…1, equal values ignored.
    virtual double progress() const;
    virtual void setProgress(double progress);
    // The bar's opacity pulse.
    virtual bool isIndeterminate() const;
    virtual void setIndeterminate(bool indeterminate);
    const std::string& string() const { return m_string; }
    // The visible text and the tooltip.
    virtual void setString(std::string text);
    const platform::CGImageRef& image() const { return m_image; }
    // Only stored; updateImageLayer shows it.
    void setImage(platform::CGImageRef image) { m_image = std::move(image); }
    const std::optional<std::string>& statusIdentifier() const { return m_statusIdentifier; }
    void setStatusIdentifier(std::optional<std::string> identifier) { m_statusIdentifier = std::move(identifier); }

    // Shows the image, else the default image, else nothing.
    void updateImageLayer();
    virtual void relayout();
    // Sets the progress; a text or an image only when given.
    virtual void update(double progress, const std::optional<std::string>& string, platform::CGImageRef image);

    // The cancel button's action.
    void handleCancelButton(const std::shared_ptr<platform::ActionSender>& sender = nullptr);

    void setFrameSize(const platform::Size& size) override;
    void awakeFromNib() override;
    void viewDidMoveToSuperview() override;
    // Escape without modifiers and Command-period, while cancelling is allowed; nothing else, and
    // nothing goes on to the base.
    bool performKeyEquivalent(const platform::Event& event) override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void initialize();
    void connectSubviews();
    void cancel();

    std::function<void(Event)> m_eventHandler;
    std::shared_ptr<QRVKUI::ActionCATextLayer> m_textLayer;
    std::shared_ptr<QRVKUI::ActionCALayer> m_imageLayer;
    std::shared_ptr<HorizontalProgressControl> m_progressIndicator;
    platform::CGImageRef m_defaultImage;
    std::shared_ptr<PanelButton> m_cancelButton;
    bool m_allowCancel = false;
    bool m_isCanceled = false;
    platform::CGImageRef m_image;
    std::string m_string;
    std::optional<std::string> m_statusIdentifier;
};

} // namespace VURIV
