// The extension process: the host's extension main function runs the principal view controller that
// the bundle names.
#include "MUVFCPBridge/MUVFCPBridgeContainerViewController.hpp"

#include "Platform/ProExtension/ExtensionMain.hpp"

int main(int argc, char** argv)
{
    MUVFCPBridge::MUVFCPBridgeContainerViewController::registerClass();
    return platform::ProExtensionMain(argc, argv);
}
