#pragma once

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"
#include "MUVXPC/ServiceClient.hpp"
#include "MainApplicationStandIn/StandInModel.hpp"

#include "Platform/ProExtension/FCPXTimeline.hpp"
#include "Platform/ProExtension/HostWindow.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace PanelHarness {

// Once per process, before any panel: the link's sockets and the preferences go into `folder`, and the
// main bundle gets an identifier made of `identifierPrefix` and the process id, so parallel runs
// publish different host names.
void prepareProcess(const std::filesystem::path& folder, const std::string& identifierPrefix);

// The panel in its host window over an editor sequence starting at one hour, with the main
// application's stand-in connected over the real link. Main thread only.
class ConnectedPanel {
public:
    static constexpr double sequenceStart = 3600;

    ConnectedPanel() = default;
    ConnectedPanel(const ConnectedPanel&) = delete;
    ConnectedPanel& operator=(const ConnectedPanel&) = delete;
    ~ConnectedPanel() { close(); }

    // Shows the panel and connects a stand-in made with `configuration` (its sequence start is set to
    // the editor's). False when the panel has not connected with its sync timer running within
    // `timeoutSeconds`.
    bool connect(MainApplicationStandIn::StandInConfiguration configuration, double timeoutSeconds = 5);
    // The same for the panel shown now (show()), without showing it again: for a test that lets the
    // panel settle before its stand-in comes. False, too, when no panel is shown.
    bool connectShown(MainApplicationStandIn::StandInConfiguration configuration, double timeoutSeconds = 5);
    // Shows the panel without a stand-in; false when it has no window.
    bool show();
    // Disconnects the stand-in, takes the panel out of its window, runs the teardown that queues and
    // gives the host an empty editor again. Nothing happens when nothing is shown.
    void close();

    std::shared_ptr<platform::FCPXTimeline> timeline;
    std::shared_ptr<MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController> panel;
    std::shared_ptr<platform::HostWindow> window;
    std::shared_ptr<MainApplicationStandIn::StandInModel> model;
    std::shared_ptr<MUVXPC::ServiceClient> client;
};

} // namespace PanelHarness
