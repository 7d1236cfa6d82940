#pragma once

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"

#include "Platform/Graphics/TextLayer.hpp"

namespace VURIV {

// A borderless, backgroundless gradient button whose title is drawn underlined in a layer of its
// own, centred in the button, in the title colour of the current state. The gradient button's own
// text layer stays empty.
class HyperlinkButton : public GradientButton {
public:
    // 60 × 20.
    explicit HyperlinkButton(std::string title);
    explicit HyperlinkButton(const platform::Rect& frame);
    explicit HyperlinkButton(const platform::Coder& coder);

    std::string className() const override { return "VURIV.HyperlinkButton"; }

    const std::shared_ptr<platform::TextLayer>& attributedTextLayer() const { return m_attributedTextLayer; }
    // The line under the title, in the title's colour.
    const std::shared_ptr<platform::Layer>& underlineLayer() const { return m_underlineLayer; }

    std::string title() const override { return m_titleStore; }
    // Stores and redraws the underlined title; the base's text layer is not touched.
    void setTitle(std::string title) override;

    void setup();
    void updateAttributedTitle();
    // Recolours the underlined title only.
    void updateFromStateChange() override;
    // The frame keeps the gradient button's minimum; the title layer takes the requested size.
    void setFrameSize(const platform::Size& size) override;
    void awakeFromNib() override;

private:
    std::shared_ptr<platform::TextLayer> m_attributedTextLayer;
    std::shared_ptr<platform::Layer> m_underlineLayer;
    std::string m_titleStore;
};

} // namespace VURIV
