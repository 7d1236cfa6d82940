// The link between two processes over real sockets: this test process plays the extension's host, a
// copy of itself started with MUVXPC_PEER_HOST plays the main application's client.
#include "ScriptedModel.hpp"
#include "ServiceTestSupport.hpp"

#include "MUVXPC/ServiceClient.hpp"
#include "MUVXPC/ServiceHost.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Testing/CaseObjects.hpp"
#include "Platform/Testing/ChildProcess.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace muvxpctest;
using platform::test::ChildProcess;
using platform::test::spinMainLoopUntil;

namespace {

constexpr const char* kHostName = "com.muvola.test.TwoProcess";

// Starts a copy of this test program that serves as the main application.
ChildProcess spawnPeer()
{
    platform::test::ScopedEnvironment peerHost("MUVXPC_PEER_HOST", kHostName);
    return ChildProcess("/proc/self/exe",
        { "--gtest_filter=MUVXPCPeer.DISABLED_ServeAsMainApplication", "--gtest_also_run_disabled_tests",
            "--gtest_brief=1" });
}

struct ClientCounters {
    std::atomic<int> connected { 0 }, invalidated { 0 };
    std::atomic<bool> offMain { false };
};

template <typename T> using Box = platform::test::ReplyBox<T>;

std::string text(const std::optional<Data>& data)
{
    return data ? std::string(data->begin(), data->end()) : std::string("<absent>");
}

} // namespace

// Started only as the peer process.
TEST(MUVXPCPeer, DISABLED_ServeAsMainApplication)
{
    const char* host = std::getenv("MUVXPC_PEER_HOST");
    if (!host)
        GTEST_SKIP();
    platform::addLogObserver([](const platform::LogEntry&) {}, platform::LogObserving::instead);
    auto client = ServiceClient::make("com.muvola.MUV", host, std::make_shared<ScriptedModel>());
    client->start();
    // Serves until the test kills it, or for a minute at most.
    platform::RunLoop::main().runUntil([] { return false; }, 60);
}

// Its host ends with the case.
class MUVXPCTwoProcess : public platform::test::CaseObjectsTest { };

TEST_F(MUVXPCTwoProcess, RegistrationCallsOrderPeerDeathAndReconnection)
{
    platform::test::LogCapture quiet;
    auto counters = std::make_shared<ClientCounters>();
    auto host = makeHost(kHostName);
    auto check = [counters] {
        if (!platform::isMainThread())
            counters->offMain = true;
    };
    host->setConnectionHandler([counters, check] { check(), ++counters->connected; });
    host->setInvalidationHandler([counters, check] { check(), ++counters->invalidated; });
    platform::test::PrivateRuntimeFolder runtime; // before the host publishes
    auto peer = spawnPeer();
    host->start();
    ASSERT_TRUE(peer.started());
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->connected == 1; }, 20));
    EXPECT_EQ(host->remoteClientIdentifier(), "com.muvola.MUV");
    auto proxy = host->remoteClientProxy();
    ASSERT_TRUE(proxy);

    // Every selector with its reply.
    Box<std::int64_t> playState;
    Box<std::pair<double, std::int64_t>> playhead;
    Box<double> duration;
    Box<platform::CMTime> fps;
    Box<std::optional<Data>> share, imported, reconform, bounce;
    Box<bool> audio, trigger, replaced;
    proxy->muvRemoteGetPlayStateWithCompletionHandler([&](std::int64_t state) { playState.set(state); });
    proxy->muvRemotePlayheadTimeWithCompletionHandler([&](double t, std::int64_t s) { playhead.set({ t, s }); });
    proxy->muvRemoteTimelineDurationWithCompletionHandler([&](double seconds) { duration.set(seconds); });
    proxy->muvRemoteTimelineFPSWithCompletionHandler([&](platform::CMTime time) { fps.set(time); });
    proxy->muvRemoteShareDescriptionWithData(Data(1000, 'f'), rawValue(DescriptionImportMode::reconformData),
        [&](std::optional<Data> data) { share.set(std::move(data)); });
    proxy->muvRemoteCreateAudioFrom("drums", [&](bool ok) { audio.set(ok); });
    proxy->muvRemoteCreateTriggerFrom("k", [&](bool ok) { trigger.set(ok); });
    proxy->muvRemoteImportProjectWithCompletionHandler(
        [&](std::optional<Data> data) { imported.set(std::move(data)); });
    auto settings = std::make_shared<MUVRemoteExportSettings>();
    proxy->muvRemoteImportReconformAudioWithExportSettings(
        settings, [&](std::optional<Data> data) { reconform.set(std::move(data)); });
    settings->setChannels(6);
    proxy->muvRemoteBounceAudioWithExportSettings(
        settings, [&](std::optional<Data> data) { bounce.set(std::move(data)); });
    proxy->muvRemoteReplaceSelectedRegionsWithCompletionHandler([&] { replaced.set(true); });
    // The imported project's 24 MiB, copied through the link's frames, alone take 10-15 s under
    // ThreadSanitizer on a busy machine (its shadow memory faulted in page by page); the replies
    // queued behind it wait for it.
    ASSERT_TRUE(spinMainLoopUntil(
        [&] {
            return playState.has() && playhead.has() && duration.has() && fps.has() && share.has() && audio.has()
                && trigger.has() && imported.has() && reconform.has() && bounce.has() && replaced.has();
        },
        60));
    EXPECT_EQ(playState.value(), 1);
    EXPECT_EQ(playhead.value(), (std::pair<double, std::int64_t> { 12.5, 2 }));
    EXPECT_EQ(duration.value(), 300);
    EXPECT_EQ(fps.value(), (platform::CMTime { 1001, 30000, 1, 0 }));
    EXPECT_EQ(MUVRemoteResponse::parse(*share.value()),
        (MUVRemoteResponse::Properties { { "options", "3" }, { "size", "1000" } }));
    EXPECT_TRUE(audio.value());
    EXPECT_TRUE(trigger.value());
    ASSERT_TRUE(imported.value());
    EXPECT_EQ(imported.value()->size(), ScriptedModel::importSize);
    EXPECT_EQ(text(reconform.value()),
        "MUVRemoteExportSettings: preserveEffectsTails: true, channels: 2, bitDepth: 24, sampleRate: 48000.0");
    EXPECT_EQ(MUVRemoteResponse::parse(*bounce.value())->at("endTime"), "6");

    // A burst of one-way calls keeps its order; the summary answers with what the peer saw.
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        proxy->muvRemoteMovePlayheadTo(i);
        expected += "move " + std::to_string(double(i)) + "\n";
    }
    proxy->muvRemotePlayAt(3600.5);
    proxy->muvRemoteStop();
    proxy->muvRemoteSeekToStart();
    proxy->muvRemoteSeekToEnd();
    proxy->muvRemoteStepBack();
    proxy->muvRemoteStepForward();
    proxy->muvRemoteSeekToPreviousMarker();
    proxy->muvRemoteSeekToNextMarker();
    proxy->muvRemoteSetInPointAt(1);
    proxy->muvRemoteSetOutPointAt(2);
    proxy->muvRemoteClearSelection();
    expected += "play 3600.500000\nstop\nstart\nend\nback\nforward\nprevious\nnext\nin 1.000000\nout 2.000000\nclear\n";
    Box<std::optional<Data>> summary;
    proxy->muvRemoteRequestTimelineSummaryWithCompletionHandler([&](std::optional<Data> data) { summary.set(data); });
    ASSERT_TRUE(spinMainLoopUntil([&] { return summary.has(); }, 20));
    EXPECT_EQ(text(summary.value()), expected);

    // The peer dies with a call pending: invalidation on the main thread, the reply dropped unrun.
    auto capture = std::make_shared<int>(0);
    std::weak_ptr<int> captureWatch = capture;
    std::atomic<bool> heldReplyRan { false };
    proxy->muvRemoteCreateTriggerFrom("hold", [capture, &heldReplyRan](bool) { heldReplyRan = true; });
    capture.reset();
    Box<bool> fence;
    proxy->muvRemoteCreateTriggerFrom("fence", [&](bool ok) { fence.set(ok); }); // "hold" has arrived
    ASSERT_TRUE(spinMainLoopUntil([&] { return fence.has(); }, 20));
    proxy.reset();
    peer.killAndWait();
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->invalidated == 1; }, 20));
    EXPECT_FALSE(host->isConnected());
    EXPECT_FALSE(heldReplyRan);
    EXPECT_TRUE(captureWatch.expired());

    // A new main application registers again.
    auto second = spawnPeer();
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->connected == 2; }, 20));
    Box<double> again;
    host->remoteClientProxy()->muvRemoteTimelineDurationWithCompletionHandler([&](double s) { again.set(s); });
    EXPECT_TRUE(spinMainLoopUntil([&] { return again.has(); }, 20));
    EXPECT_FALSE(counters->offMain);
    second.killAndWait();
    host->dispose();
}
