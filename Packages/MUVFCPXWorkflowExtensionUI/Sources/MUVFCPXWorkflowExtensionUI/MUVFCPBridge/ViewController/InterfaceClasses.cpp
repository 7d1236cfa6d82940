/*
 * Registers every class the module's interface files name and gives controllers the module bundle.
 * moduleBundle calls registerInterfaceClasses first, so any controller built with it finds its
 * views' classes registered before its file is read. Registration runs once per process through a
 * function-local static, with the widget library's classes registered before this module's.
 * FocusButton's key handling also lives here.
 */
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/InterfaceClasses.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragInView.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragOutActionViewController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/SearchActionViewController.hpp"

#include "VURIV/InterfaceClasses.hpp"

#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"

#ifndef MUV_RESOURCE_ROOT
// Without a root defined by the build, an empty root is passed on to moduleBundle.
#define MUV_RESOURCE_ROOT ""
#endif

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;

void FocusButton::keyDown(const Event& event)
{
    // Only a plain space on an enabled button clicks it; any other key, or a disabled button, goes
    // to the base handler.
    if (event.characters() == " " && isEnabled()) {
        // Once a press: a held blank's repeats would play and stop in turn.
        performKeyboardClickOnce(event);
        return;
    }
    Button::keyDown(event);
}

void registerInterfaceClasses()
{
    // The function-local static runs the lambda once; later calls only read the flag.
    static const bool registered = [] {
        VURIV::registerClasses();
        auto& registry = ClassRegistry::shared();
        registry.registerClass<FocusButton>("MUVFCPXWorkflowExtensionUI.FocusButton");
        registry.registerClass<DragInView>("MUVFCPXWorkflowExtensionUI.DragInView");
        // The two hosting views are registered with factories that go through decode, because they
        // must be owned by a shared_ptr before initialize hosts their controller.
        registry.registerClass(
            "MUVFCPXWorkflowExtensionUI.DragOutActionView",
            [](const Coder& coder) { return std::static_pointer_cast<Responder>(DragOutActionView::decode(coder)); },
            nullptr);
        registry.registerClass(
            "MUVFCPXWorkflowExtensionUI.SearchActionView",
            [](const Coder& coder) { return std::static_pointer_cast<Responder>(SearchActionView::decode(coder)); },
            nullptr);
        registry.registerClass<MUVFCPBridgeViewController>("MUVFCPXWorkflowExtensionUI.MUVFCPBridgeViewController");
        registry.registerClass<DragOutActionViewController>("MUVFCPXWorkflowExtensionUI.DragOutActionViewController");
        registry.registerClass<SearchActionViewController>("MUVFCPXWorkflowExtensionUI.SearchActionViewController");
        MUVFCPXWorkflowExtension::FCPExtensionViewController::registerClass();
        return true;
    }();
    (void)registered;
}

std::shared_ptr<Bundle> moduleBundle()
{
    // Every controller of this module takes its bundle from here before it loads its file.
    registerInterfaceClasses();
    return InterfaceFile::moduleBundle("MUVFCPXWorkflowExtensionUI", MUV_RESOURCE_ROOT);
}

} // namespace MUVFCPXWorkflowExtensionUI
