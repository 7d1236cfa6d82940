#include "PanelFixture.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragInView.hpp"
#include "MUVXPC/MUVRemoteResponse.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberLayer.hpp"
#include "VURIV/Views/StatusMessage/InformationView.hpp"

#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/ProExtension/ExtensionMain.hpp"
#include "Platform/ProExtension/FCPXHost.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"
#include "Platform/Testing/CaseObjects.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace panelTests {

using namespace platform;
using MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController;

std::vector<std::string> RecordingModel::calls() const
{
    // Copies the calls under the mutex, so a reader never sees the vector while note appends to
    // it.
    std::lock_guard lock(m_mutex);
    return m_calls;
}

int RecordingModel::count(const std::string& call) const
{
    // Counts exact matches in a copy of the calls, so "move" does not match "move 2.500000".
    auto all = calls();
    return int(std::count(all.begin(), all.end(), call));
}

void RecordingModel::note(std::string call)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

void RecordingModel::muvRemoteGetPlayStateWithCompletionHandler(std::function<void(std::int64_t)> reply)
{
    note("playState");
    // Every reply here runs before the method returns, on the caller's thread.
    reply(0);
}
void RecordingModel::muvRemoteMovePlayheadTo(double seconds)
{
    // std::to_string writes six decimals: 2.5 becomes "move 2.500000".
    note("move " + std::to_string(seconds));
}
void RecordingModel::muvRemotePlayheadTimeWithCompletionHandler(std::function<void(double, std::int64_t)> reply)
{
    note("playhead");
    reply(0, 0);
}
void RecordingModel::muvRemoteTimelineDurationWithCompletionHandler(std::function<void(double)> reply)
{
    note("duration");
    reply(300);
}
void RecordingModel::muvRemoteTimelineFPSWithCompletionHandler(std::function<void(CMTime)> reply)
{
    note("fps");
    reply(CMTime::make(1001, 30000));
}
void RecordingModel::muvRemotePlayAt(double)
{
    note("playAt");
}
void RecordingModel::muvRemoteStop()
{
    note("stop");
}
void RecordingModel::muvRemoteSeekToStart()
{
    note("seekToStart");
}
void RecordingModel::muvRemoteSeekToEnd()
{
    note("seekToEnd");
}
void RecordingModel::muvRemoteStepBack()
{
    note("stepBack");
}
void RecordingModel::muvRemoteStepForward()
{
    note("stepForward");
}
void RecordingModel::muvRemoteSeekToPreviousMarker()
{
    note("previousMarker");
}
void RecordingModel::muvRemoteSeekToNextMarker()
{
    note("nextMarker");
}
void RecordingModel::muvRemoteShareDescriptionWithData(
    Data, std::int64_t, std::function<void(std::optional<Data>)> reply)
{
    note("share");
    // With shareReply unset the reply is nullopt; otherwise the string's bytes are copied into
    // Data.
    reply(shareReply ? std::optional(Data(shareReply->begin(), shareReply->end())) : std::nullopt);
}
void RecordingModel::muvRemoteCreateAudioFrom(std::string text, std::function<void(bool)> reply)
{
    note("createAudio " + text);
    reply(true);
}
void RecordingModel::muvRemoteCreateTriggerFrom(std::string text, std::function<void(bool)> reply)
{
    note("createTrigger " + text);
    reply(true);
}
void RecordingModel::muvRemoteImportProjectWithCompletionHandler(std::function<void(std::optional<Data>)> reply)
{
    note("importProject");
    // Both imports answer from the same importReply.
    reply(importReply ? std::optional(Data(importReply->begin(), importReply->end())) : std::nullopt);
}
void RecordingModel::muvRemoteImportReconformAudioWithExportSettings(
    Settings, std::function<void(std::optional<Data>)> reply)
{
    note("importReconform");
    reply(importReply ? std::optional(Data(importReply->begin(), importReply->end())) : std::nullopt);
}
void RecordingModel::muvRemoteBounceAudioWithExportSettings(Settings, std::function<void(std::optional<Data>)> reply)
{
    note("bounce");
    reply(bounceReply ? std::optional(Data(bounceReply->begin(), bounceReply->end())) : std::nullopt);
}
void RecordingModel::muvRemoteReplaceSelectedRegionsWithCompletionHandler(std::function<void()> reply)
{
    note("replace");
    reply();
}
void RecordingModel::muvRemoteSetInPointAt(double)
{
    note("inPoint");
}
void RecordingModel::muvRemoteSetOutPointAt(double)
{
    note("outPoint");
}
void RecordingModel::muvRemoteClearSelection()
{
    note("clearSelection");
}
void RecordingModel::muvRemoteRequestTimelineSummaryWithCompletionHandler(
    std::function<void(std::optional<Data>)> reply)
{
    note("summary");
    // Always answers with data, never nullopt; summary defaults to "<timeline/>".
    reply(Data(summary.begin(), summary.end()));
}

void PanelTest::SetUpTestSuite()
{
    // The static lambda runs once per process, however many suites call SetUpTestSuite.
    static const bool prepared = [] {
        char pattern[] = "/tmp/muv-panel-tests-XXXXXX";
        // mkdtemp fills in the six X's and creates the folder, so parallel runs get different
        // folders.
        const std::filesystem::path folder = mkdtemp(pattern);
        // The 1 overwrites any runtime folder the environment already set.
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        UserDefaults::setRoot(folder / "preferences");
        // The built bundle, under a name of this process: the panel publishes its host by it.
        auto built = Bundle::at(MUV_EXTENSION_BUNDLE);
        auto info = built->infoDictionary();
        // The process id makes the identifier differ per process: pid 4242 gives
        // com.muvola.test.panel.4242.
        info["CFBundleIdentifier"] = Value("com.muvola.test.panel." + std::to_string(getpid()));
        Bundle::setMain(Bundle::make(built->bundlePath(), info));
        // Registered here, before any test's showPanel makes the principal controller from the
        // bundle.
        MUVFCPBridge::MUVFCPBridgeContainerViewController::registerClass();
        return true;
    }();
    (void)prepared;
}

void PanelTest::SetUp()
{
    // Each test starts with the preferences of the test before removed.
    UserDefaults::standard()->removePersistentDomain();
    timeline = FCPXTimeline::make(3600, 600, 2400);
    // TearDown replaces this host with one made without a timeline.
    setProExtensionHostSingleton(FCPXHost::make(timeline));
}

void PanelTest::TearDown()
{
    // The status message is shared by the process; the next test starts without one on screen.
    VURIV::StatusDialog::close();
    // window stays null when the test never called showPanel.
    if (window)
        window->close();
    // What the close queued on the main queue runs before the next test: the key window's check as
    // the hide deactivates it, the release of a field's retired editor. Word of the deactivation the
    // window system sends later brings the same check, which finds the window hidden.
    EXPECT_TRUE(test::spinMainLoopUntilQueuedWorkRan()) << "the work the close queued did not run";
    // The main applications of the case end with it: a link's thread may hold one past its owner.
    EXPECT_EQ(test::caseObjects().waitUntilEnded(), std::vector<std::string> {}) << "alive after the case";
    setProExtensionHostSingleton(FCPXHost::make());
}

void PanelTest::showPanel()
{
    // The cast gives null when the principal controller is not a container controller.
    container = std::dynamic_pointer_cast<MUVFCPBridge::MUVFCPBridgeContainerViewController>(
        makePrincipalViewController(*Bundle::main()));
    // A failed ASSERT returns from showPanel only; the calling test goes on with panel and window
    // unset.
    ASSERT_TRUE(container);
    panel = container->controller();
    window = presentPrincipalViewController(container);
}

std::shared_ptr<MUVXPC::ServiceClient> connect(const std::shared_ptr<RecordingModel>& model,
    std::function<void(const platform::MachXPCService::Result&)> completion)
{
    // The kept client is tracked under "main application"; TearDown expects it to have ended.
    auto client = test::caseObjects().keep(
        MUVXPC::ServiceClient::make("com.muvola.MUV", MUVFCPBridgeViewController::bundleID(), model),
        "main application", std::function([](MUVXPC::ServiceClient& ended) {
            // The four handlers are cleared before invalidate, so none of them runs when the link
            // is invalidated.
            ended.setConnectionHandler(nullptr);
            ended.setInterruptionHandler(nullptr);
            ended.setInvalidationHandler(nullptr);
            ended.setReplacementHandler(nullptr);
            ended.invalidate();
        }));
    // completion may be null, the default in the declaration.
    client->start(std::move(completion));
    return client;
}

int differingShades(const std::vector<unsigned>& a, const std::vector<unsigned>& b)
{
    // Differing sizes count as the larger size: 100 against 120 readings gives 120.
    if (a.size() != b.size())
        return int(std::max(a.size(), b.size()));
    int count = 0;
    // Compares the three low bytes of each pixel; the break counts a pixel once however many bytes
    // differ, e.g. 0x102030 against 0x102050 differ by 32 in the low byte, so 1.
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift : { 0, 8, 16 })
            if (std::abs(int((a[i] >> shift) & 0xff) - int((b[i] >> shift) & 0xff)) > 24) {
                ++count;
                break;
            }
    return count;
}

std::vector<std::shared_ptr<Control>> controls(const MUVFCPBridgeViewController& panel)
{
    // Members that are null here stay in the list as null entries; expectControlsEnabled stops at
    // the first one.
    return { panel.timelineSyncButton, panel.seekToStartButton, panel.seekToEndButton, panel.previousMarkerButton,
        panel.nextMarkerButton, panel.stepBackButton, panel.stepForwardButton, panel.playButton,
        panel.timelineScrubberView, panel.importProjectView, panel.bounceProjectView, panel.reconformProjectView,
        panel.searchActionView, panel.replaceButton, panel.inPointButton, panel.outPointButton,
        panel.clearSelectionButton, panel.reloadTimelineButton };
}

void expectControlsEnabled(const MUVFCPBridgeViewController& panel, bool enabled)
{
    for (const auto& control : controls(panel)) {
        // A null control ends the check at that control; the controls after it go unchecked.
        ASSERT_TRUE(control);
        EXPECT_EQ(control->isEnabled(), enabled) << control->className();
    }
}

std::vector<Marker> markers(const MUVFCPBridgeViewController& panel)
{
    std::vector<Marker> result;
    // Only sublayers that are event layers with an event become markers; any other layer is
    // skipped.
    for (const auto& layer : panel.timelineScrubberView->scrubberLayer()->eventsLayer()->sublayers())
        if (auto marker = std::dynamic_pointer_cast<VURIV::TimelineScrubberEventLayer>(layer);
            marker && marker->event())
            result.push_back(
                { marker->event()->name, marker->event()->time, marker->event()->duration, marker->event()->color });
    return result;
}

namespace {

    std::string keepPicture(const qt::Bitmap& picture, const std::string& name)
    {
        namespace fs = std::filesystem;
        // The Artefacts folder sits beside the running test executable; create_directories does
        // nothing if it exists.
        const fs::path folder = fs::canonical("/proc/self/exe").parent_path() / "Artefacts";
        fs::create_directories(folder);
        const fs::path path = folder / (name + ".png");
        // If encoding fails no file is written, but the path is still returned.
        if (auto data = picture.encode(qt::Bitmap::FileFormat::png)) {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
        }
        return path.string();
    }

} // namespace

std::string keepScreenshot(Window& window, const std::string& name)
{
    auto rep = window.renderContent();
    // An empty path means the window gave no rendered content.
    return rep ? keepPicture(rep->bitmap(), name) : std::string();
}

std::string keepScreenPixels(const std::vector<unsigned>& pixels, int width, const std::string& name)
{
    // Rejects a reading that does not fill whole rows: 10 pixels at width 4 gives an empty path.
    if (width <= 0 || pixels.empty() || pixels.size() % std::size_t(width))
        return {};
    const int height = int(pixels.size() / std::size_t(width));
    qt::Bitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        // Rows are reached through bytesPerRow, which may be wider than width pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(picture.mutableBits() + std::ptrdiff_t(y) * picture.bytesPerRow());
        for (int x = 0; x < width; ++x)
            row[x] = 0xff000000u | pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    return keepPicture(picture, name);
}

} // namespace panelTests
