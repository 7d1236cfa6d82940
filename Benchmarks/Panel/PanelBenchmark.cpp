// The connected panel as a person runs it: the panel in its host window and the main application's
// stand-in over the real link. Each measure sets its figure beside a baseline taken in the same run
// and reports the ratio as a counter:
// - the stand-in's playhead reaching the host's, in sync ticks, beside one tick plus a round trip, also
//   beside four busy processes;
// - the playhead request's round trip beside a raw socket ping-pong of the same messages;
// - a 20 MB drop reaching the stand-in beside copying the same bytes through a socket;
// - the timeline summary of 100,000 regions read back beside the same reply through a socket;
// - drawing the whole panel with 10,000 regions at scale 2 beside one 60 Hz frame and a bare fill.
#include "BusyProcesses.hpp"
#include "PanelBenchmarkMain.hpp"
#include "PanelHarness/ConnectedPanel.hpp"
#include "ProcessCPUTime.hpp"
#include "RawSocketPingPong.hpp"
#include "Waiter.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragInView.hpp"
#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "MUVXPC/MUVRemoteModel.hpp"
#include "MUVXPC/ServiceHost.hpp"
#include "QRVKTime/Utilities/Timers/TimerModel.hpp"
#include "QRVKUtils/Logging/Log.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"

#include "Platform/AppKit/Dragging.hpp"
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"
#include "Platform/Qt/Graphics/Painter.hpp"
#include "Platform/XPC/XPCListener.hpp"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;
using MainApplicationStandIn::StandInConfiguration;
using PanelHarness::ConnectedPanel;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* playheadSelector = "muvRemotePlayheadTimeWithCompletionHandler:";
constexpr const char* shareSelector = "muvRemoteShareDescriptionWithData:options:completionHandler:";
constexpr const char* summarySelector = "muvRemoteRequestTimelineSummaryWithCompletionHandler:";

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Stops the benchmark with a reason when the panel cannot be measured.
bool connectOrSkip(benchmark::State& state, ConnectedPanel& session, StandInConfiguration configuration)
{
    configuration.fixturesFolder = MUV_STANDIN_FIXTURES;
    if (session.connect(std::move(configuration), 10))
        return true;
    state.SkipWithError("the panel did not connect to the stand-in");
    return false;
}

// Seconds per playhead request, `count` of them one at a time: their mean back to back; with a pause,
// the median of requests each sent that long after the last reply, as a sync tick finds the link (its
// threads asleep), and the median so that a few stalls of a loaded machine do not stretch the goal.
double playheadRoundTrip(MUVXPC::MUVRemoteModel& proxy, int count, double pauseSeconds = 0)
{
    Waiter waiter;
    auto request = [&] {
        proxy.muvRemotePlayheadTimeWithCompletionHandler([&](double, std::int64_t) { waiter.signal(); });
        waiter.wait();
    };
    if (pauseSeconds <= 0) {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i)
            request();
        return secondsSince(start) / count;
    }
    std::vector<double> seconds;
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_for(std::chrono::duration<double>(pauseSeconds));
        const auto start = Clock::now();
        request();
        seconds.push_back(secondsSince(start));
    }
    return median(std::move(seconds));
}

// The link alone carrying the same request and reply: the protocol's own selector, answered at once by
// an exported object of the link, with no remote model proxy and no stand-in. What the panel's request
// costs above it is the remote model layer's and the stand-in's share.
class BareLink : public XPCExportedObject, public XPCListenerDelegate, public std::enable_shared_from_this<BareLink> {
public:
    static std::shared_ptr<BareLink> make()
    {
        auto link = std::make_shared<BareLink>();
        link->m_listener->setDelegate(link);
        link->m_listener->resume();
        link->m_connection = XPCConnection::make(link->m_listener->endpoint());
        link->m_connection->setRemoteObjectInterface(MUVXPC::MUVRemoteModelInterface());
        link->m_connection->resume();
        link->m_proxy = link->m_connection->remoteObjectProxy();
        return link;
    }
    ~BareLink() override { close(); }

    void handleCall(const XPCMethod&, std::vector<XPCArgumentValue>, XPCReply reply) override
    {
        reply({ 12.5, std::int64_t { 0 } });
    }
    bool shouldAcceptNewConnection(XPCListener&, std::shared_ptr<XPCConnection> connection) override
    {
        connection->setExportedInterface(MUVXPC::MUVRemoteModelInterface());
        connection->setExportedObject(std::shared_ptr<XPCExportedObject>(shared_from_this(), this));
        connection->resume();
        std::lock_guard lock(m_mutex);
        m_accepted.push_back(std::move(connection));
        return true;
    }

    // Mean seconds of `count` requests, one at a time; 0 when the link never answered.
    double secondsPerRequest(int count)
    {
        Waiter waiter;
        auto request = [&] {
            m_proxy->send(playheadSelector, {}, [&](std::vector<XPCArgumentValue>) { waiter.signal(); });
            waiter.wait();
        };
        request(); // waits for the connection to be accepted
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i)
            request();
        return secondsSince(start) / count;
    }

    void close()
    {
        if (m_connection)
            m_connection->invalidate();
        std::lock_guard lock(m_mutex);
        for (auto& accepted : m_accepted)
            accepted->invalidate();
        m_accepted.clear();
        m_listener->invalidate();
    }

private:
    std::shared_ptr<XPCListener> m_listener = XPCListener::anonymousListener();
    std::shared_ptr<XPCConnection> m_connection;
    std::shared_ptr<XPCProxy> m_proxy;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<XPCConnection>> m_accepted;
};

// Turns sync off and lets a tick under way finish, so that nothing else shares the link.
void quietLink(ConnectedPanel& session)
{
    session.panel->setTimelineSync(false);
    RunLoop::main().runFor(0.1);
}

// Notes when the host's playhead first reached a target: the time of the change itself, which the
// host's notification only reports a queue hop later.
class PlayheadArrival : public FCPXTimelineObserver {
public:
    explicit PlayheadArrival(std::shared_ptr<FCPXTimeline> timeline)
        : m_timeline(std::move(timeline))
    {
    }
    void expect(CMTime target)
    {
        std::lock_guard lock(m_mutex);
        m_target = target;
        m_arrived = false;
    }
    std::optional<Clock::time_point> arrival() const
    {
        std::lock_guard lock(m_mutex);
        return m_arrived ? std::optional(m_arrivedAt) : std::nullopt;
    }
    void playheadTimeChanged() override
    {
        const auto changed = m_timeline->playheadChangeTime().uptime;
        const auto time = m_timeline->playheadTime();
        std::lock_guard lock(m_mutex);
        if (!m_arrived && time == m_target) {
            m_arrived = true;
            m_arrivedAt = changed;
        }
    }

private:
    std::shared_ptr<FCPXTimeline> m_timeline;
    mutable std::mutex m_mutex;
    CMTime m_target;
    bool m_arrived = false;
    Clock::time_point m_arrivedAt;
};

// The argument: how many busy processes load the machine meanwhile.
void playheadSyncLatency(benchmark::State& state)
{
    ConnectedPanel session;
    if (!connectOrSkip(state, session, {}))
        return;
    auto& standIn = session.model->timeline();
    // The panel learns the host's timescale from the host's first move.
    session.timeline->movePlayheadTo(CMTime::makeWithSeconds(ConnectedPanel::sequenceStart + 1, 2400));
    if (!RunLoop::main().runUntil([&] { return standIn.playheadTime() == 1; }, 5)) {
        state.SkipWithError("the host's playhead did not reach the stand-in");
        return;
    }
    const double tick = session.panel->syncTimer()->timeInterval();
    bench::BusyProcesses load(static_cast<int>(state.range(0)));
    // The round trip of the same run and load, with the timer stopped so that no tick interleaves,
    // each request sent from a quiet link as a tick sends it.
    quietLink(session);
    const double roundTrip = playheadRoundTrip(*session.panel->xpcHost()->remoteClientProxy(), 100, 0.005);
    session.panel->setTimelineSync(true);

    auto arrival = std::make_shared<PlayheadArrival>(session.timeline);
    session.timeline->addTimelineObserver(arrival);
    double total = 0;
    double longest = 0;
    int index = 0;
    for (auto _ : state) {
        // Moves land at every phase of the tick: a move just after a tick waits almost a whole one.
        const double phase = std::fmod(index * 0.6180339887, 1.0) * tick;
        RunLoop::main().runFor(phase);
        const double seconds = 10 + index % 250;
        ++index;
        arrival->expect(CMTime::makeWithSeconds(ConnectedPanel::sequenceStart + seconds, 2400));
        const auto start = Clock::now();
        standIn.movePlayheadTo(seconds);
        if (!RunLoop::main().runUntil([&] { return arrival->arrival().has_value(); }, 2)) {
            state.SkipWithError("the host's playhead did not follow the stand-in's");
            break;
        }
        const double latency = std::chrono::duration<double>(*arrival->arrival() - start).count();
        state.SetIterationTime(latency);
        total += latency;
        longest = std::max(longest, latency);
    }
    session.timeline->removeTimelineObserver(arrival);
    if (index == 0)
        return;
    const double mean = total / index;
    state.counters["tick_ms"] = tick * 1e3;
    state.counters["roundTrip_us"] = roundTrip * 1e6;
    state.counters["mean_ticks"] = mean / tick;
    state.counters["max_ticks"] = longest / tick;
    // The goal: at most one tick plus the round trip (a ratio of 1 or less).
    state.counters["max_vs_goal"] = longest / (tick + roundTrip);
    state.counters["mean_vs_goal"] = mean / (tick + roundTrip);
}
BENCHMARK(playheadSyncLatency)->Arg(0)->Arg(4)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

void playheadRequestRoundTrip(benchmark::State& state)
{
    ConnectedPanel session;
    if (!connectOrSkip(state, session, {}))
        return;
    quietLink(session);
    auto proxy = session.panel->xpcHost()->remoteClientProxy();
    // The baseline: the call and reply the link writes for this request, through a bare socket pair.
    bench::RawSocketPingPong raw(bench::frameBytes({ XPCMessage::Type::call, playheadSelector, 1, {} }),
        bench::frameBytes({ XPCMessage::Type::reply, "", 1, { 12.5, std::int64_t { 0 } } }));
    const double rawSeconds = raw.secondsPerExchange(2000);

    // The split between the link and what lies above it, taken in alternating blocks so that load
    // coming and going on the machine weighs on both alike.
    auto link = BareLink::make();
    double linkSeconds = 0;
    double requestSeconds = 0;
    double linkCPU = 0;
    double requestCPU = 0;
    constexpr int blocks = 10;
    constexpr int perBlock = 200;
    for (int block = 0; block < blocks; ++block) {
        double cpu = bench::processCPUSeconds();
        linkSeconds += link->secondsPerRequest(perBlock);
        linkCPU += bench::processCPUSeconds() - cpu;
        cpu = bench::processCPUSeconds();
        requestSeconds += playheadRoundTrip(*proxy, perBlock);
        requestCPU += bench::processCPUSeconds() - cpu;
    }
    link->close();

    Waiter waiter;
    const double startCPU = bench::processCPUSeconds();
    const auto start = Clock::now();
    for (auto _ : state) {
        proxy->muvRemotePlayheadTimeWithCompletionHandler([&](double, std::int64_t) { waiter.signal(); });
        waiter.wait();
    }
    const double mean = secondsSince(start) / double(state.iterations());
    const double iterations = double(state.iterations());
    state.counters["raw_us"] = rawSeconds * 1e6;
    // The goal: within twice the raw ping-pong.
    state.counters["vs_raw"] = mean / rawSeconds;
    // The CPU time of every thread of the process (both ends of the link are in it) per request.
    state.counters["cpu_us"] = (bench::processCPUSeconds() - startCPU) / iterations * 1e6;
    // Means over the alternating blocks: the link's own share, and what the remote model layer and the
    // stand-in add above it, in time and in CPU.
    state.counters["link_us"] = linkSeconds / blocks * 1e6;
    state.counters["above_link_us"] = (requestSeconds - linkSeconds) / blocks * 1e6;
    state.counters["link_cpu_us"] = linkCPU / (blocks * perBlock) * 1e6;
    state.counters["above_link_cpu_us"] = (requestCPU - linkCPU) / (blocks * perBlock) * 1e6;
}
BENCHMARK(playheadRequestRoundTrip)->UseRealTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// About `size` bytes of Final Cut Pro XML: one project of many clips.
Data fcpxmlDocument(std::size_t size)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.10\">\n"
                       "<resources><format id=\"r1\" frameDuration=\"1001/30000s\"/></resources>\n"
                       "<library><event name=\"Bench\"><project name=\"Drop\"><sequence format=\"r1\"><spine>\n";
    const std::string tail = "</spine></sequence></project></event></library>\n</fcpxml>\n";
    text.reserve(size + 256);
    for (int i = 0; text.size() + tail.size() < size; ++i)
        text += "<asset-clip name=\"Clip " + std::to_string(i) + "\" offset=\"" + std::to_string(i * 1001)
            + "/30000s\" duration=\"1001/30000s\" ref=\"r1\"><note>take " + std::to_string(i % 7)
            + "</note></asset-clip>\n";
    text += tail;
    return Data(text.begin(), text.end());
}

// Page faults the process has taken so far, all threads together.
long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void drop20MBDocument(benchmark::State& state)
{
    // A drop is judged by its arrival: the moment the stand-in's model is handed the bytes. The
    // stand-in then checks the whole document (a conformance pass of the XML parser, some fifty times
    // the socket copy) before it notes the call; that is the stand-in's own work, not the link's, and is
    // kept beside the judged figures.
    std::atomic<std::int64_t> arrivedAt { 0 };
    std::atomic<long> faultsAtArrival { 0 };
    StandInConfiguration configuration;
    configuration.shareArrived = [&](std::size_t) {
        arrivedAt = Clock::now().time_since_epoch().count();
        faultsAtArrival = minorFaults();
    };
    ConnectedPanel session;
    if (!connectOrSkip(state, session, configuration))
        return;
    quietLink(session);
    const Data document = fcpxmlDocument(20u * 1024 * 1024);
    const auto type = MUVUtils::PasteboardTypes::finalCutType_v10();
    auto target = session.panel->dragTarget();
    auto zone = session.panel->dragInSendAllView;
    const auto window = session.window->panelWindow();
    const auto zoneFrame = zone->convertRectToView(zone->bounds(), nullptr);

    // The baseline: the share call's bytes one way and its small reply back, through a bare socket.
    bench::RawSocketPingPong raw(bench::frameBytes({ XPCMessage::Type::call, shareSelector, 1,
                                     { std::optional<Data>(document), std::int64_t { 0 } } }),
        bench::frameBytes({ XPCMessage::Type::reply, "", 1, { std::optional<Data>(Data(96, 'x')) } }));
    // The median of ten copies, as the drops are judged at their median.
    std::vector<double> rawCopies;
    for (int i = 0; i < 10; ++i)
        rawCopies.push_back(raw.secondsPerExchange(1));
    const double rawSeconds = median(rawCopies);
    // What the stand-in does with the bytes before it keeps them: it checks that they are FCPXML (the
    // same call as its own check).
    const auto parseStart = Clock::now();
    for (int i = 0; i < 3; ++i)
        benchmark::DoNotOptimize(XMLDocumentModel::rootElementName(
            std::string_view(reinterpret_cast<const char*>(document.data()), document.size())));
    const double checkSeconds = secondsSince(parseStart) / 3;

    std::atomic<bool> kept { false };
    std::atomic<std::int64_t> keptAt { 0 };
    const int token = session.model->record().addObserver([&](const MainApplicationStandIn::RecordedCall& call) {
        if (call.selector == shareSelector) {
            keptAt = Clock::now().time_since_epoch().count();
            kept = true;
        }
    });
    auto since = [](std::int64_t ticks, Clock::time_point start) {
        return std::chrono::duration<double>(Clock::time_point(Clock::duration(ticks)) - start).count();
    };
    std::vector<double> arrivals;
    std::vector<double> keeps;
    // The part spent in the panel's own drop handling, before the link takes the document.
    double inPanel = 0;
    long faults = 0;
    for (auto _ : state) {
        auto pasteboard = Pasteboard::withUniqueName();
        pasteboard->declareTypes({ type }, nullptr);
        pasteboard->setDataForType(document, type);
        DraggingInfo info(pasteboard, {}, DragOperation::copy, 1);
        info.setDraggingLocation(window, { zoneFrame.midX(), zoneFrame.midY() });
        kept = false;
        const long faultsAtStart = minorFaults();
        const auto start = Clock::now();
        target->draggingEntered(info);
        target->draggingUpdated(info);
        if (!target->performDragOperation(info)) {
            state.SkipWithError("the panel refused the drop");
            break;
        }
        inPanel += secondsSince(start);
        // Waits for the check too, so that it never runs beside the next drop.
        if (!RunLoop::main().runUntil([&] { return kept.load(); }, 10)) {
            state.SkipWithError("the stand-in did not receive the document");
            break;
        }
        const double seconds = since(arrivedAt.load(), start);
        state.SetIterationTime(seconds);
        arrivals.push_back(seconds);
        keeps.push_back(since(keptAt.load(), start));
        faults += faultsAtArrival.load() - faultsAtStart;
    }
    session.model->record().removeObserver(token);
    const auto shared = session.model->lastSharedDescription();
    if (!shared || shared->data != document) {
        state.SkipWithError("the stand-in holds other bytes than were dropped");
        return;
    }
    if (arrivals.empty())
        return;
    const double first = arrivals.front();
    const double worst = *std::max_element(arrivals.begin(), arrivals.end());
    const double middle = median(arrivals);
    const double drops = double(arrivals.size());
    state.counters["MB"] = double(document.size()) / (1024 * 1024);
    state.counters["raw_ms"] = rawSeconds * 1e3;
    state.counters["raw_worst_ms"] = *std::max_element(rawCopies.begin(), rawCopies.end()) * 1e3;
    // A thread's first large transfer costs tens of milliseconds on a paravirtualised machine, the bare
    // copy's as much as the drop's: the first of each, side by side.
    state.counters["raw_first_ms"] = rawCopies.front() * 1e3;
    state.counters["first_vs_raw_first"] = first / rawCopies.front();
    state.counters["inPanel_ms"] = inPanel / drops * 1e3;
    state.counters["median_ms"] = middle * 1e3;
    state.counters["first_ms"] = first * 1e3;
    state.counters["worst_ms"] = worst * 1e3;
    // Page faults from the drop to its arrival, in the whole process: a buffer faulted in afresh for
    // each drop shows here.
    state.counters["faults_per_drop"] = double(faults) / drops;
    // The goals, on the arrival: the median drop within three times the socket copy, the worst (the
    // first included) within five times.
    state.counters["vs_raw_median"] = middle / rawSeconds;
    state.counters["vs_raw_worst"] = worst / rawSeconds;
    // After the stand-in's check, when the call is noted; and the check on its own.
    state.counters["standInCheck_ms"] = checkSeconds * 1e3;
    state.counters["kept_median_ms"] = median(keeps) * 1e3;
    state.counters["kept_vs_raw_median"] = median(keeps) / rawSeconds;
}
BENCHMARK(drop20MBDocument)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The timeline summary of 100,000 regions (some 10 MB) asked for and answered over the link, the
// stand-in in this process: the largest reply the panel reads. Its median, and the pages faulted in a
// request, as for the drop.
void timelineSummaryOf100000Regions(benchmark::State& state)
{
    StandInConfiguration configuration;
    configuration.regionCount = 100'000;
    ConnectedPanel session;
    if (!connectOrSkip(state, session, configuration))
        return;
    quietLink(session);
    auto request = [&proxy = *session.panel->xpcHost()->remoteClientProxy()] {
        Waiter waiter;
        std::optional<Data> answer;
        proxy.muvRemoteRequestTimelineSummaryWithCompletionHandler([&](std::optional<Data> summary) {
            answer = std::move(summary);
            waiter.signal();
        });
        waiter.wait();
        return answer;
    };
    const auto first = request();
    if (!first || first->empty()) {
        state.SkipWithError("the stand-in sent no summary");
        return;
    }
    // The baseline: the request one way and a reply of the summary's bytes back, through a bare socket.
    bench::RawSocketPingPong raw(bench::frameBytes({ XPCMessage::Type::call, summarySelector, 1, {} }),
        bench::frameBytes({ XPCMessage::Type::reply, "", 1, { first } }));
    std::vector<double> rawCopies;
    for (int i = 0; i < 10; ++i)
        rawCopies.push_back(raw.secondsPerExchange(1));
    const double rawSeconds = median(rawCopies);

    std::vector<double> requests;
    long faults = 0;
    for (auto _ : state) {
        const long faultsAtStart = minorFaults();
        const auto start = Clock::now();
        if (request() != first) {
            state.SkipWithError("the stand-in sent another summary");
            return;
        }
        const double seconds = secondsSince(start);
        faults += minorFaults() - faultsAtStart;
        state.SetIterationTime(seconds);
        requests.push_back(seconds);
    }
    state.counters["MB"] = double(first->size()) / (1024 * 1024);
    state.counters["raw_ms"] = rawSeconds * 1e3;
    state.counters["median_ms"] = median(requests) * 1e3;
    state.counters["vs_raw_median"] = median(requests) / rawSeconds;
    state.counters["faults_per_request"] = double(faults) / double(requests.size());
}
BENCHMARK(timelineSummaryOf100000Regions)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void drawConnectedPanelWith10000RegionsAtScale2(benchmark::State& state)
{
    StandInConfiguration configuration;
    configuration.regionCount = 10'000;
    ConnectedPanel session;
    if (!connectOrSkip(state, session, configuration))
        return;
    auto& scrubber = *session.panel->timelineScrubberView;
    if (!RunLoop::main().runUntil(
            [&] { return scrubber.scrubberLayer()->eventsLayer()->sublayers().size() == configuration.regionCount; },
            10)) {
        state.SkipWithError("the regions did not reach the scrubber");
        return;
    }
    quietLink(session);
    const auto window = session.window->panelWindow();
    window->setBackingScaleFactor(2);

    // The baseline: one plain fill of the same pixels.
    auto first = window->renderContent();
    const int width = first->bitmap().width();
    const int height = first->bitmap().height();
    const auto fillStart = Clock::now();
    constexpr int fills = 50;
    for (int i = 0; i < fills; ++i) {
        qt::Bitmap bitmap(width, height);
        {
            qt::Painter painter(bitmap);
            painter.fillRect({ 0, 0, double(width), double(height) }, { 0.12, 0.12, 0.13, 1 });
        }
        benchmark::DoNotOptimize(bitmap.bits());
    }
    const double fillSeconds = secondsSince(fillStart) / fills;

    const auto start = Clock::now();
    for (auto _ : state) {
        auto content = window->renderContent();
        benchmark::DoNotOptimize(content->bitmap().bits());
    }
    const double mean = secondsSince(start) / double(state.iterations());
    state.counters["pixels_w"] = width;
    state.counters["pixels_h"] = height;
    state.counters["bareFill_ms"] = fillSeconds * 1e3;
    state.counters["vs_bareFill"] = mean / fillSeconds;
    // The goal: within one 60 Hz frame (a ratio of 1 or less).
    state.counters["vs_frame60"] = mean * 60;
}
BENCHMARK(drawConnectedPanelWith10000RegionsAtScale2)->UseRealTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runPanelBenchmarks(argc, argv, "com.muvola.bench.panel");
}
