#include "PanelHarness/ConnectedPanel.hpp"

#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/ProExtension/ExtensionMain.hpp"
#include "Platform/ProExtension/FCPXHost.hpp"

#include <cstdlib>
#include <unistd.h>

namespace PanelHarness {

using namespace platform;
using MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController;

void prepareProcess(const std::filesystem::path& folder, const std::string& identifierPrefix)
{
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    UserDefaults::setRoot(folder / "preferences");
    // With prefix "test" and pid 4121 the identifier is "test.4121".
    ValueDictionary info { { "CFBundleIdentifier", Value(identifierPrefix + "." + std::to_string(getpid())) } };
    Bundle::setMain(Bundle::make(folder / "Panel.appex", info));
}

bool ConnectedPanel::show()
{
    close();
    // Preferences left by an earlier panel would otherwise carry into this one.
    UserDefaults::standard()->removePersistentDomain();
    timeline = FCPXTimeline::make(sequenceStart, 600, 2400);
    setProExtensionHostSingleton(FCPXHost::make(timeline));
    panel = std::make_shared<MUVFCPBridgeViewController>();
    window = presentPrincipalViewController(panel);
    return window != nullptr;
}

bool ConnectedPanel::connect(MainApplicationStandIn::StandInConfiguration configuration, double timeoutSeconds)
{
    return show() && connectShown(std::move(configuration), timeoutSeconds);
}

bool ConnectedPanel::connectShown(MainApplicationStandIn::StandInConfiguration configuration, double timeoutSeconds)
{
    if (!panel)
        return false;
    configuration.sequenceStart = sequenceStart;
    model = std::make_shared<MainApplicationStandIn::StandInModel>(std::move(configuration));
    client = MUVXPC::ServiceClient::make("com.muvola.MUV", MUVFCPBridgeViewController::bundleID(), model);
    client->start();
    // Returns false on timeout.
    return RunLoop::main().runUntil([&] { return panel->clientConnected() && panel->syncTimer(); }, timeoutSeconds);
}

void ConnectedPanel::close()
{
    if (!panel && !client)
        return;
    if (client)
        client->invalidate();
    // The panel leaves its window: teardown withdraws the host's name for the next panel.
    if (panel)
        panel->setIsVisible(false);
    if (window)
        window->panelWindow()->close();
    // Lets the teardown that hiding and closing queued run before the host is replaced.
    RunLoop::main().runFor(0.05);
    setProExtensionHostSingleton(FCPXHost::make());
    client.reset();
    model.reset();
    window.reset();
    panel.reset();
    timeline.reset();
}

} // namespace PanelHarness
