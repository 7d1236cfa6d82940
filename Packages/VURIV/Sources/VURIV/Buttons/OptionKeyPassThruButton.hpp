#pragma once

#include "Platform/AppKit/Button.hpp"

namespace VURIV {

// A platform button that lets an Option-click (Alt here) fall through to the view behind it, so
// that the view can offer its own Option-click while the button sits on top. Main thread only.
class OptionKeyPassThruButton : public platform::Button {
public:
    explicit OptionKeyPassThruButton(const platform::Rect& frame);
    // From an interface file: the button's properties, then an optional "optionKeyWillPassthru".
    explicit OptionKeyPassThruButton(const platform::Coder& coder);

    std::string className() const override { return "VURIV.OptionKeyPassThruButton"; }

    bool optionKeyWillPassthru() const { return m_optionKeyWillPassthru; }
    void setOptionKeyWillPassthru(bool passes) { m_optionKeyWillPassthru = passes; }

    // With Option held and passing through on, the superview gets the mouse-down (nobody without
    // one) and the button stays untouched; otherwise the button tracks the click as usual.
    void mouseDown(const platform::Event& event) override;

private:
    bool m_optionKeyWillPassthru = true;
};

} // namespace VURIV
