#pragma once

#include "MUVFCPBridge/MUVFCPBridgeContainerViewController.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"
#include "MUVXPC/MUVRemoteModel.hpp"
#include "MUVXPC/ServiceClient.hpp"

#include "Platform/AppKit/Control.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/ProExtension/HostWindow.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace panelTests {

// The main application as far as the panel sees it: fixed replies, every call recorded by selector.
class RecordingModel : public MUVXPC::MUVRemoteModel {
public:
    std::string summary = "<timeline/>";
    // The share call's envelope; nothing: no envelope.
    std::optional<std::string> shareReply;
    // The two imports' document and the bounce's envelope; nothing: no item, the tile goes back to idle.
    std::optional<std::string> importReply;
    std::optional<std::string> bounceReply;

    std::vector<std::string> calls() const;
    int count(const std::string& call) const;

    void muvRemoteGetPlayStateWithCompletionHandler(std::function<void(std::int64_t)> reply) override;
    void muvRemoteMovePlayheadTo(double seconds) override;
    void muvRemotePlayheadTimeWithCompletionHandler(std::function<void(double, std::int64_t)> reply) override;
    void muvRemoteTimelineDurationWithCompletionHandler(std::function<void(double)> reply) override;
    void muvRemoteTimelineFPSWithCompletionHandler(std::function<void(platform::CMTime)> reply) override;
    void muvRemotePlayAt(double seconds) override;
    void muvRemoteStop() override;
    void muvRemoteSeekToStart() override;
    void muvRemoteSeekToEnd() override;
    void muvRemoteStepBack() override;
    void muvRemoteStepForward() override;
    void muvRemoteSeekToPreviousMarker() override;
    void muvRemoteSeekToNextMarker() override;
    void muvRemoteShareDescriptionWithData(
        Data data, std::int64_t options, std::function<void(std::optional<Data>)> reply) override;
    void muvRemoteCreateAudioFrom(std::string text, std::function<void(bool)> reply) override;
    void muvRemoteCreateTriggerFrom(std::string text, std::function<void(bool)> reply) override;
    void muvRemoteImportProjectWithCompletionHandler(std::function<void(std::optional<Data>)> reply) override;
    void muvRemoteImportReconformAudioWithExportSettings(
        Settings settings, std::function<void(std::optional<Data>)> reply) override;
    void muvRemoteBounceAudioWithExportSettings(
        Settings settings, std::function<void(std::optional<Data>)> reply) override;
    void muvRemoteReplaceSelectedRegionsWithCompletionHandler(std::function<void()> reply) override;
    void muvRemoteSetInPointAt(double seconds) override;
    void muvRemoteSetOutPointAt(double seconds) override;
    void muvRemoteClearSelection() override;
    void muvRemoteRequestTimelineSummaryWithCompletionHandler(std::function<void(std::optional<Data>)> reply) override;

private:
    void note(std::string call);
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// The extension as the host runs it: the bundle built next to the tests as the main bundle (under an
// identifier of this test process, so parallel runs publish different names), a private runtime and
// preferences folder, the principal controller made from the bundle and shown in the host window.
class PanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Makes the panel and shows it in the host window.
    void showPanel();

    std::shared_ptr<platform::FCPXTimeline> timeline;
    std::shared_ptr<MUVFCPBridge::MUVFCPBridgeContainerViewController> container;
    std::shared_ptr<MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController> panel;
    std::shared_ptr<platform::HostWindow> window;
};

// Starts a main application that serves `model` and registers with the panel over the real link; it
// ends with the case (invalidated, without its handlers, if the case has not).
std::shared_ptr<MUVXPC::ServiceClient> connect(const std::shared_ptr<RecordingModel>& model,
    std::function<void(const platform::MachXPCService::Result&)> completion = nullptr);

// The panel's controls that need a connected main application.
std::vector<std::shared_ptr<platform::Control>> controls(
    const MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController& panel);
void expectControlsEnabled(const MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController& panel, bool enabled);

// A region as the scrubber shows it.
struct Marker {
    std::optional<std::string> name;
    double time;
    double duration;
    platform::Color color;
};
std::vector<Marker> markers(const MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController& panel);

// How many of two readings of the same place on the screen differ, by more than a shade; the larger
// size where their sizes differ.
int differingShades(const std::vector<unsigned>& a, const std::vector<unsigned>& b);

// Keeps the window's content as a person would see it, as <test folder>/Artefacts/<name>.png; answers
// the path.
std::string keepScreenshot(platform::Window& window, const std::string& name);
// The same for pixels read off the screen (0xRRGGBB, row by row, `width` a row).
std::string keepScreenPixels(const std::vector<unsigned>& pixels, int width, const std::string& name);

} // namespace panelTests
