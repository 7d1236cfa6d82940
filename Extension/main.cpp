// The extension process: the host's extension main function runs the principal view controller that
// the bundle names.
#include "MUVFCPBridge/MUVFCPBridgeBackgroundView.hpp"
#include "MUVFCPBridge/MUVFCPBridgeContainerViewController.hpp"

#include "Platform/Foundation/HeapPolicy.hpp"
#include "Platform/ProExtension/ExtensionMain.hpp"

int main(int argc, char** argv)
{
    platform::keepFreedHeapForReuse();
#ifdef NDEBUG
    // An optimised build is a release: no "DEBUG" in the panel's version text, no debug log entries.
    MUVFCPBridge::AppProperties::setupBuildConfig();
#endif
    MUVFCPBridge::MUVFCPBridgeContainerViewController::registerClass();
    return platform::ProExtensionMain(argc, argv);
}
