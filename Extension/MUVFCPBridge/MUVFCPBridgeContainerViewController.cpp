/*
 * Builds the host-made principal controller: each constructor makes its own panel controller, and
 * viewDidLoad puts the panel's view inside the container's, centred. registerClass has to run
 * before the host or an interface file asks for either class by name. It records the container
 * under className_, and the background view under the same string its className returns.
 */
#include "MUVFCPBridge/MUVFCPBridgeContainerViewController.hpp"

#include "MUVFCPBridge/MUVFCPBridgeBackgroundView.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"

#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Foundation/Bundle.hpp"

namespace MUVFCPBridge {

using namespace platform;

// Delegates with an empty interface file name and the main bundle.
MUVFCPBridgeContainerViewController::MUVFCPBridgeContainerViewController()
    : MUVFCPBridgeContainerViewController({}, Bundle::main())
{
}

MUVFCPBridgeContainerViewController::MUVFCPBridgeContainerViewController(
    std::string nibName, std::shared_ptr<Bundle> bundle)
    : ViewController(std::move(nibName), std::move(bundle))
    , m_controller(std::make_shared<MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController>())
{
}

MUVFCPBridgeContainerViewController::MUVFCPBridgeContainerViewController(const Coder& coder)
    : ViewController(coder)
    , m_controller(std::make_shared<MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController>())
{
}

MUVFCPBridgeContainerViewController::~MUVFCPBridgeContainerViewController() = default;

void MUVFCPBridgeContainerViewController::registerClass()
{
    ClassRegistry::shared().registerClass<MUVFCPBridgeContainerViewController>(className_);
    // This string has to match MUVFCPBridgeBackgroundView::className(), or interface files naming
    // that class would not find it.
    ClassRegistry::shared().registerClass<MUVFCPBridgeBackgroundView>("MUVFCPBridge.MUVFCPBridgeBackgroundView");
}

void MUVFCPBridgeContainerViewController::viewDidLoad()
{
    // The base runs first, so view() returns the loaded container view.
    ViewController::viewDidLoad();
    auto container = view();
    container->setWantsLayer(true);
    auto panel = m_controller->view();
    container->addSubview(panel);
    QRVKUtils::addCenteredConstraintsToSuperview(*panel, LayoutPriority(750), std::nullopt, std::nullopt);
}

} // namespace MUVFCPBridge
