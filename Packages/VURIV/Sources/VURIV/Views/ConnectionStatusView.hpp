#pragma once

#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Color.hpp"

#include <memory>

namespace platform {
class Font;
class TextLayer;
} // namespace platform

namespace VURIV {

// A rounded, pale green badge reading "Connected". It shows the connected state only: the owner
// shows or hides it. Main thread only.
class ConnectionStatusView : public platform::View {
public:
    explicit ConnectionStatusView(const platform::Rect& frame = {});
    explicit ConnectionStatusView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.ConnectionStatusView"; }

    const platform::Color& green() const { return m_green; }
    const std::shared_ptr<platform::TextLayer>& textLayer() const { return m_textLayer; }
    const std::shared_ptr<platform::Font>& font() const { return m_font; }

    void setFrameSize(const platform::Size& size) override;
    // The text takes the window's backing scale factor.
    void viewDidMoveToWindow() override;

private:
    void initialize();

    platform::Color m_green;
    std::shared_ptr<platform::TextLayer> m_textLayer;
    std::shared_ptr<platform::Font> m_font;
};

} // namespace VURIV
