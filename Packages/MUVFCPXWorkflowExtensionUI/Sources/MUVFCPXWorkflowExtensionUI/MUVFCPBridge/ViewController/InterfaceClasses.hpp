#pragma once

#include "VURIV/Buttons/ImageButton.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/Foundation/Bundle.hpp"

namespace MUVFCPXWorkflowExtensionUI {

// The panel's selection, sync and mode buttons are the widget library's image buttons.
using VURIV::ImageButton;

// A platform button that takes key focus, so the panel can leave its play button ready for the
// keyboard: the space bar clicks it.
class FocusButton : public platform::Button {
public:
    using platform::Button::Button;
    std::string className() const override { return "MUVFCPXWorkflowExtensionUI.FocusButton"; }
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const platform::Event& event) override;
};

// Registers the classes the panel's interface files name: the panel's own, after the widget library
// has registered the views of its own that the files place. Safe to call more than once. Main thread
// only.
void registerInterfaceClasses();

// The module's resource bundle; registers the interface classes first.
std::shared_ptr<platform::Bundle> moduleBundle();

} // namespace MUVFCPXWorkflowExtensionUI
