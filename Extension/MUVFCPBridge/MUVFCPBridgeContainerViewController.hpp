#pragma once

#include "Platform/AppKit/ViewController.hpp"

#include <memory>
#include <string>

namespace MUVFCPXWorkflowExtensionUI {
class MUVFCPBridgeViewController;
}

namespace MUVFCPBridge {

// The extension's principal view controller: the host makes it by name and shows its view. It owns
// the panel's controller and shows the panel's view centred in its own. Main thread only.
class MUVFCPBridgeContainerViewController : public platform::ViewController {
public:
    static constexpr const char* className_ = "MUVFCPBridgeContainerViewController";

    // The host's constructor: no interface file, the main bundle.
    MUVFCPBridgeContainerViewController();
    MUVFCPBridgeContainerViewController(std::string nibName, std::shared_ptr<platform::Bundle> bundle);
    // From an interface file: owns a panel controller just as the host's constructor does.
    explicit MUVFCPBridgeContainerViewController(const platform::Coder& coder);
    ~MUVFCPBridgeContainerViewController() override;

    std::string className() const override { return className_; }

    // Registers the class under its name for the host, and the background view for interface files.
    // Safe to call more than once.
    static void registerClass();

    const std::shared_ptr<MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController>& controller() const
    {
        return m_controller;
    }

    // Adds the panel's view, centred at priority 750 so the host's window may win.
    void viewDidLoad() override;

private:
    std::shared_ptr<MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController> m_controller;
};

} // namespace MUVFCPBridge
