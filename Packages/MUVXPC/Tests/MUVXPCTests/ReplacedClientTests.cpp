#include "ServiceTestSupport.hpp"

#include "Platform/Testing/ChildProcess.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/ScopedBackend.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Clients that newer registrations replaced, and how the link comes back to the main application.

using namespace muvxpctest;
using platform::test::LogCapture;
using platform::test::spinMainLoopUntil;
using platform::test::spinMainLoopUntilQueuedWorkRan;

// Registrations whose listener cannot be reached (closed, or full of connections never read) are
// refused before anything of the live link changes: the main application keeps its link, is never told
// it was replaced, and the panel hears of no change; their lines are paced. Registrants that do link,
// however many, never push the main application that had the link out of its place to take it back.
TEST_F(ServiceTest, RegistrationsThatCannotStandLeaveTheLiveLinkAndTheMainApplicationsPlaceAlone)
{
    const std::string name = "com.example.unreachable";
    // The main application holds the link a second on the host's clock, each registrant that links
    // after it no time at all, however long the machine takes.
    auto clock = std::make_shared<HeldHoldClock>();
    platform::test::ScopedBackend holdClock(clock);
    auto host = makeHost(name);
    auto counters = watch(host);
    host->start();
    auto model = std::make_shared<ScriptedModel>();
    auto main = makeClient("com.muvola.MUV", name, model);
    std::atomic<int> mainReplaced { 0 }, mainEnded { 0 };
    main->setReplacementHandler([&] { ++mainReplaced; });
    main->setInvalidationHandler([&] { ++mainEnded; });
    auto linked = registerAndWait(*main);
    ASSERT_TRUE(linked && linked->taken());
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->connected == 1 && main->isConnected(); }));
    const auto live = host->connection();

    {
        platform::test::ScopedBackend pacing(std::make_shared<platform::test::HeldPacing>());
        LogCapture log;
        // More of them than the host keeps replaced clients, were they counted as such.
        for (auto state : { RawListener::State::closed, RawListener::State::full })
            for (int i = 0; i < 12; ++i) {
                RawListener listener(state);
                ASSERT_TRUE(listener.endpoint);
                auto answer = registerRaw(name, listener);
                ASSERT_TRUE(answer) << "no answer";
                EXPECT_FALSE(takenIn(answer));
                EXPECT_NE(reasonIn(answer).find("cannot reach the listener"), std::string::npos) << reasonIn(answer);
            }
        spinMainLoopUntilQueuedWorkRan();
        EXPECT_EQ(host->connection(), live);
        EXPECT_FALSE(live->isInvalidated());
        EXPECT_EQ(counters->connected, 1);
        EXPECT_EQ(counters->invalidated, 0);
        EXPECT_TRUE(main->isConnected());
        EXPECT_EQ(mainReplaced, 0);
        EXPECT_EQ(log.count(" replaced client "), 0u);
        // Said once, by the host, which knows whose listener it was.
        EXPECT_EQ(log.count("cannot reach the listener"), 1u);
        EXPECT_EQ(
            log.count("☎️ Could not connect to client com.muvola.MUV on " + name + ": cannot reach the listener: "),
            1u);
    }
    platform::test::ReplyBox<double> duration;
    host->remoteClientProxy()->muvRemoteTimelineDurationWithCompletionHandler([&](double s) { duration.set(s); });
    ASSERT_TRUE(spinMainLoopUntil([&] { return duration.has(); }));

    // Registrants that link, each replacing the one before, keep their listeners and never accept;
    // once they all go, the link comes back to the main application.
    clock->advance(std::chrono::seconds(1));
    std::vector<RawListener> linking;
    for (int i = 0; i < 12; ++i) {
        linking.emplace_back(RawListener::State::unread);
        ASSERT_TRUE(takenIn(registerRaw(name, linking.back())));
    }
    ASSERT_TRUE(spinMainLoopUntil([&] { return mainReplaced == 1; }));
    EXPECT_FALSE(main->isConnected());
    linking.clear();
    EXPECT_TRUE(spinMainLoopUntil([&] { return main->isConnected() && host->isConnected(); }));
    EXPECT_EQ(mainEnded, 0);
    platform::test::ReplyBox<double> again;
    host->remoteClientProxy()->muvRemoteTimelineDurationWithCompletionHandler([&](double s) { again.set(s); });
    EXPECT_TRUE(spinMainLoopUntil([&] { return again.has(); }));
    main->invalidate();
    host->dispose();
}

namespace {

// The main application as the stand-in behaves: told the link broke, or not taken (another registration
// came between its own and the answer), it registers again; replaced, it waits to be given the link back.
// One registration at a time (main thread): a registration told at once is both told and not taken,
// and two registrations of its own would replace each other.
struct MainApplication {
    explicit MainApplication(const std::string& hostName)
        : client(makeClient("com.muvola.MUV", hostName, std::make_shared<ScriptedModel>()))
    {
        std::weak_ptr<ServiceClient> weak = client;
        client->setInvalidationHandler([weak, ended = ended, left = left, registering = registering] {
            ++*ended;
            registerAgain(weak, left, registering);
        });
    }
    ~MainApplication() { leave(); }
    void leave()
    {
        *left = true;
        client->setInvalidationHandler(nullptr);
        client->invalidate();
    }
    static void registerAgain(
        std::weak_ptr<ServiceClient> weak, std::shared_ptr<std::atomic<bool>> left, std::shared_ptr<bool> registering)
    {
        auto client = weak.lock();
        // Neither linked nor replaced can it become but by a registration of its own.
        if (!client || *left || *registering || client->isConnected() || client->isReplaced())
            return;
        *registering = true;
        client->start([weak, left, registering](bool taken) {
            *registering = false;
            if (!taken)
                registerAgain(weak, left, registering);
        });
    }
    std::shared_ptr<ServiceClient> client;
    std::shared_ptr<std::atomic<int>> ended = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> left = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<bool> registering = std::make_shared<bool>(false);
};

// Another process registering under the main application's name: with a client that serves the
// panel's calls, or with a listener that never takes a connection.
struct Registrant {
    Registrant(const std::string& hostName, bool serves)
    {
        if (serves) {
            client = makeClient(identifier, hostName, std::make_shared<ScriptedModel>());
            auto linked = registerAndWait(*client);
            taken = linked && linked->taken();
        } else {
            raw.emplace(RawListener::State::unread);
            taken = takenIn(registerRaw(hostName, *raw, identifier));
        }
    }
    void leave()
    {
        if (client)
            client->invalidate();
        raw.reset();
    }
    // Not the main application's, so that the host's live identifier tells whose link it holds.
    static constexpr const char* identifier = "com.example.other";
    std::shared_ptr<ServiceClient> client;
    std::optional<RawListener> raw;
    bool taken = false;
};

} // namespace

// Whoever registers before, between or after it, and however briefly each held the link, the main
// application has the link back once the others go: one replaced within moments
// never pushes out the one that held the link, and one that loses its place is told, and registers
// again.
TEST_F(ServiceTest, TheMainApplicationGetsTheLinkBackWhateverTheOrderOfTheOthers)
{
    struct Order {
        int before, after;
        bool othersServe;
        // How long the main application holds the link before the others after it come, and how long
        // each of those holds it before the next.
        std::chrono::milliseconds holds, othersHold {};
    };
    using std::chrono::milliseconds;
    const Order orders[] = {
        { 0, 0, false, milliseconds(300) },
        { 0, 1, false, milliseconds(300) },
        { 0, 10, false, milliseconds(300) },
        { 6, 2, false, milliseconds(300) },
        { 7, 2, false, milliseconds(300) },
        { 8, 2, false, milliseconds(300) },
        { 8, 3, true, milliseconds(300) },
        { 3, 8, true, milliseconds(300) },
        { 10, 10, false, milliseconds(300) },
        { 10, 0, false, milliseconds(0) },
        { 8, 2, false, milliseconds(0) },
        { 10, 10, true, milliseconds(0) },
        // The main application held the link the shortest while of all: it loses its place.
        { 0, 9, false, milliseconds(0), milliseconds(30) },
        { 2, 10, true, milliseconds(0), milliseconds(30) },
    };
    const std::string name = "com.example.orders";
    // Holds on the host's clock, moved on by hand: the order of who held it longer is the row's at any
    // speed.
    auto clock = std::make_shared<HeldHoldClock>();
    platform::test::ScopedBackend holdClock(clock);
    auto host = makeHost(name);
    host->start();
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::Message()
            << order.before << " before, " << order.after << " after, "
            << (order.othersServe ? "serving" : "never accepting") << ", held " << order.holds.count() << " ms");
        std::vector<std::unique_ptr<Registrant>> others;
        // Once the main application is there, a registration may end before its answer: the main
        // application, told it lost its place, registers again meanwhile and replaces it.
        auto registerOthers = [&](int count, std::chrono::milliseconds hold, bool mustBeTaken) {
            for (int i = 0; i < count; ++i) {
                others.push_back(std::make_unique<Registrant>(name, order.othersServe));
                if (mustBeTaken)
                    ASSERT_TRUE(others.back()->taken);
                clock->advance(hold);
            }
        };
        registerOthers(order.before, {}, true);
        MainApplication main(name);
        ASSERT_TRUE(registerAndWait(*main.client).value_or(Registration {}).taken());
        clock->advance(order.holds);
        registerOthers(order.after, order.othersHold, false);
        const auto gone = std::chrono::steady_clock::now();
        for (auto& other : others)
            other->leave();
        // Given back at once in the host's turn; the wait's bound is only for a machine that is slow.
        const bool back = spinMainLoopUntil(
            [&] { return main.client->isConnected() && host->remoteClientIdentifier() == "com.muvola.MUV"; });
        EXPECT_TRUE(back) << "not back "
                          << std::chrono::duration<double>(std::chrono::steady_clock::now() - gone).count()
                          << " s after the others went";
        if (!back)
            continue;
        // It serves: the link is the main application's indeed.
        platform::test::ReplyBox<double> duration;
        host->remoteClientProxy()->muvRemoteTimelineDurationWithCompletionHandler([&](double s) { duration.set(s); });
        EXPECT_TRUE(spinMainLoopUntil([&] { return duration.has(); }));
        main.leave();
        ASSERT_TRUE(spinMainLoopUntil([&] { return !host->isConnected(); }));
    }
    host->dispose();
}

// A client given the link back is linked before anything else can replace it: a registration that
// comes while the host is still telling of the take-back replaces a started connection, whose peer
// is told why it ends, so the main application waits to be given the link again instead of taking
// the end for a broken link and letting its listener go.
TEST_F(ServiceTest, ALinkGivenBackAndReplacedAtOnceTellsItsClientItWasReplaced)
{
    const std::string name = "com.example.given-back";
    auto host = makeHost(name);
    auto counters = watch(host);
    host->start();
    auto main = makeClient("com.muvola.MUV", name, std::make_shared<ScriptedModel>());
    std::atomic<int> mainReplaced { 0 }, mainEnded { 0 };
    main->setReplacementHandler([&] { ++mainReplaced; });
    main->setInvalidationHandler([&] { ++mainEnded; });
    ASSERT_TRUE(registerAndWait(*main).value_or(Registration {}).taken());
    auto second = makeClient("second", name, std::make_shared<ScriptedModel>());
    ASSERT_TRUE(registerAndWait(*second).value_or(Registration {}).taken());
    ASSERT_TRUE(spinMainLoopUntil([&] { return mainReplaced == 1; }));

    // The host's thread that gives the link back is held where it tells of it.
    auto held = std::make_shared<std::atomic<bool>>(false);
    auto release = std::make_shared<std::atomic<bool>>(false);
    const std::string tookBack = "☎️ Client com.muvola.MUV took the link back on " + name;
    const int token = platform::addLogObserver([held, release, tookBack](const platform::LogEntry& entry) {
        if (entry.message != tookBack || held->exchange(true))
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!release->load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    });
    second->invalidate();
    ASSERT_TRUE(spinMainLoopUntil([&] { return held->load(); }));
    auto third = makeClient("third", name, std::make_shared<ScriptedModel>());
    const auto replacedByThird = registerAndWait(*third);
    *release = true;
    platform::removeLogObserver(token);
    ASSERT_TRUE(replacedByThird.value_or(Registration {}).taken());
    EXPECT_TRUE(spinMainLoopUntil([&] { return mainReplaced + mainEnded == 2; }));
    spinMainLoopUntilQueuedWorkRan();
    EXPECT_EQ(mainReplaced, 2);
    EXPECT_EQ(mainEnded, 0);
    EXPECT_TRUE(main->currentListener());
    EXPECT_EQ(host->remoteClientIdentifier(), "third");
    const int connectedBefore = counters->connected;
    LogCapture log;
    third->invalidate();
    // The main application still listens: it is given the link back. Once the host's handler ran and
    // its line is said, no line of this host's is left to reach the next test's log.
    EXPECT_TRUE(spinMainLoopUntil(
        [&] { return main->isConnected() && counters->connected > connectedBefore && log.contains(tookBack); }));
    main->invalidate();
    host->dispose();
}

namespace {

// What a client's handlers were told: connectionHandler's values, where it ran, and the main thread's
// handlers in the order they ran, each with how many values had been told when it ran.
struct Told {
    std::mutex mutex;
    std::vector<bool> values;
    std::vector<std::string> events;
    bool valueOnMain = false;
    bool eventOffMain = false;

    static std::shared_ptr<Told> watch(ServiceClient& client)
    {
        auto told = std::make_shared<Told>();
        client.setConnectionHandler([told](bool connected) {
            std::lock_guard lock(told->mutex);
            told->values.push_back(connected);
            told->valueOnMain = told->valueOnMain || platform::isMainThread();
        });
        auto event = [told](const char* name) {
            return [told, name] {
                std::lock_guard lock(told->mutex);
                told->events.push_back(std::string(name) + "@" + std::to_string(told->values.size()));
                told->eventOffMain = told->eventOffMain || !platform::isMainThread();
            };
        };
        client.setReplacementHandler(event("replaced"));
        client.setUnplacedHandler(event("unplaced"));
        client.setInvalidationHandler(event("invalidated"));
        client.setInterruptionHandler(event("interrupted"));
        return told;
    }
    std::size_t eventCount()
    {
        std::lock_guard lock(mutex);
        return events.size();
    }
    std::string text()
    {
        std::lock_guard lock(mutex);
        std::string line;
        for (bool value : values)
            line += value ? "true " : "false ";
        line += "|";
        for (auto& event : events)
            line += " " + event;
        return line;
    }
};

} // namespace

// A client that loses its place to take the link back is told so by a signal of its own, whichever way
// it reaches it (while it waits, replaced, or at its very replacement, where the host's two ends could
// cross): never as a link given back, and last, so that its handlers' last word is that it is not linked.
TEST_F(ServiceTest, AClientThatLosesItsPlaceIsToldSoLastAndNeverGivenALink)
{
    struct Case {
        const char* name;
        // Registrants before the main application, each holding the link this long, and after it.
        int before;
        std::chrono::milliseconds beforeHold;
        int after;
        std::chrono::milliseconds afterHold;
        std::string expected;
    };
    using std::chrono::milliseconds;
    const Case cases[] = {
        // Each of the others holds the link longer than the main application, which holds it for no time
        // on the host's clock.
        { "told while it waits", 0, {}, 9, milliseconds(150), "true false false | replaced@2 unplaced@3" },
        { "told as it is replaced", 8, milliseconds(150), 1, {}, "true false | unplaced@2" },
    };
    const std::string name = "com.example.told";
    auto clock = std::make_shared<HeldHoldClock>();
    platform::test::ScopedBackend holdClock(clock);
    for (const auto& c : cases)
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(::testing::Message() << c.name << ", round " << round);
            LogCapture log;
            auto host = makeHost(name);
            host->start();
            std::vector<RawListener> others;
            auto registerOthers = [&](int count, milliseconds hold) {
                for (int i = 0; i < count; ++i) {
                    others.emplace_back(RawListener::State::unread);
                    ASSERT_TRUE(takenIn(registerRaw(name, others.back(), "com.example.other")));
                    clock->advance(hold);
                }
            };
            registerOthers(c.before, c.beforeHold);
            auto main = makeClient("com.muvola.MUV", name, std::make_shared<ScriptedModel>());
            auto told = Told::watch(*main);
            ASSERT_TRUE(registerAndWait(*main).value_or(Registration {}).taken());
            registerOthers(c.after, c.afterHold);
            // Told, or (were it taken for a broken link) invalidated.
            ASSERT_TRUE(spinMainLoopUntil([&] {
                const auto text = told->text();
                return text.find("unplaced") != std::string::npos || text.find("invalidated") != std::string::npos;
            })) << told->text();
            spinMainLoopUntilQueuedWorkRan();
            EXPECT_EQ(told->text(), c.expected);
            EXPECT_FALSE(told->valueOnMain);
            EXPECT_FALSE(told->eventOffMain);
            EXPECT_FALSE(main->isConnected());
            EXPECT_FALSE(main->currentListener());
            EXPECT_FALSE(log.contains("☎️🧑🦰 Client com.muvola.MUV took the link back on " + name));
            EXPECT_TRUE(log.contains("☎️ Client com.muvola.MUV lost its place to take the link back on " + name
                + "; told to register again"));
            main.reset();
            host->dispose();
        }
}

// Clients the host keeps to give the link back are told when the host ends, so that none waits for
// good for a link that cannot come back; one whose owner took its delegate away too.
TEST_F(ServiceTest, TheClientsKeptToTakeTheLinkBackAreToldWhenTheHostEnds)
{
    const std::string name = "com.example.host-ends";
    struct Case {
        const char* name;
        bool disposing, withDelegate;
    };
    for (const auto& c : { Case { "invalidate", false, true }, Case { "dispose", true, true },
             Case { "dispose, no delegate", true, false } }) {
        SCOPED_TRACE(c.name);
        const bool disposing = c.disposing;
        auto host = makeHost(name);
        host->start();
        auto main = makeClient("com.muvola.MUV", name, std::make_shared<ScriptedModel>());
        auto told = Told::watch(*main);
        ASSERT_TRUE(registerAndWait(*main).value_or(Registration {}).taken());
        RawListener other(RawListener::State::unread);
        ASSERT_TRUE(takenIn(registerRaw(name, other, "com.example.other")));
        ASSERT_TRUE(spinMainLoopUntil([&] { return told->eventCount() == 1; }));
        if (!c.withDelegate)
            main->setDelegate(nullptr);
        if (disposing)
            host->dispose();
        else
            host->invalidate();
        EXPECT_TRUE(spinMainLoopUntil([&] { return told->eventCount() == 2; }));
        spinMainLoopUntilQueuedWorkRan();
        EXPECT_EQ(told->text(), "true false false | replaced@2 unplaced@3");
        EXPECT_FALSE(main->currentListener());
        main.reset();
        host->dispose();
    }
}

// Two main applications that register again whenever they are told they lost their place, beside
// eight replaced registrants that each held the link longer and never register again: what each held
// counts for it across its registrations, so the two soon outweigh one of the eight, which gives way,
// and the pair settles, one linked and the other kept, instead of taking the link from each other for
// good.
TEST_F(ServiceTest, TwoClientsThatRegisterAgainWhenToldSettleBesideLongerHolders)
{
    const std::string name = "com.example.pair";
    auto host = makeHost(name);
    auto counters = watch(host);
    host->start();
    std::vector<RawListener> holders;
    for (int i = 0; i < 8; ++i) {
        holders.emplace_back(RawListener::State::unread);
        ASSERT_TRUE(takenIn(registerRaw(name, holders.back(), "com.example.kept")));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    struct Retrying {
        Retrying(const std::string& identifier, const std::string& hostName)
            : client(makeClient(identifier, hostName, std::make_shared<ScriptedModel>()))
        {
            std::weak_ptr<ServiceClient> weak = client;
            client->setUnplacedHandler([weak, registrations = registrations] {
                if (auto client = weak.lock()) {
                    ++*registrations;
                    client->start();
                }
            });
        }
        std::shared_ptr<ServiceClient> client;
        std::shared_ptr<std::atomic<int>> registrations = std::make_shared<std::atomic<int>>(0);
    };
    Retrying first("com.muvola.MUV", name), second("com.example.retrying", name);
    LogCapture log;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(registerAndWait(*first.client).value_or(Registration {}).taken());
    // Not taken where the first, told at once, registered again before its answer came.
    registerAndWait(*second.client);
    // Settled: a holder gave way, one of the two is linked and the other waits, replaced. Together the
    // two gain what the link is held meanwhile, whatever the machine's speed; taking the link from each
    // other for good, they would settle only after a single turn longer than a holder's.
    const bool settled = spinMainLoopUntil([&] {
        return log.contains("☎️ Client com.example.kept lost its place")
            && first.client->isConnected() != second.client->isConnected() && first.client->currentListener()
            && second.client->currentListener();
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(settled) << first.registrations->load() << " and " << second.registrations->load()
                         << " registrations again in " << seconds << " s";
    std::cout << "settled in " << seconds << " s after " << *first.registrations << " and " << *second.registrations
              << " registrations again, " << counters->connected << " links\n";
    for (auto* each : { &first, &second }) {
        each->client->setUnplacedHandler(nullptr);
        each->client->invalidate();
    }
    host->dispose();
}
