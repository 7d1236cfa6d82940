#include "MUVXPC/ReplacedClients.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

// Who the host keeps to give the link back and who gives way, without a link: registrations in order,
// each holding the link a while before the next.

using MUVXPC::ReplacedClients;
using std::chrono::milliseconds;

namespace whogivesway {

struct Turn {
    std::string identifier;
    int heldMs;
};

std::vector<Turn> several(const std::string& prefix, int count, int heldMs)
{
    std::vector<Turn> registrations;
    for (int i = 1; i <= count; ++i)
        registrations.push_back({ prefix + std::to_string(i), heldMs });
    return registrations;
}

std::vector<Turn> operator+(std::vector<Turn> a, const std::vector<Turn>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

} // namespace whogivesway

using namespace whogivesway;

TEST(ReplacedClients, WhoGivesWayAsRegistrationsReplaceEachOther)
{
    struct Case {
        const char* name;
        std::vector<Turn> registrations;
        std::set<std::string> gone;
        // Who gave way, in order, and who is kept at the end, the latest last.
        std::string gaveWay, kept;
    };
    const Case cases[] = {
        { "within the bound all are kept", { { "m", 300 }, { "a", 10 }, { "b", 0 } }, {}, "", "m a" },
        { "a run within moments never pushes out the one that held the link",
            std::vector<Turn> { { "m", 300 } } + several("o", 9, 1), {}, "o8", "m o1 o2 o3 o4 o5 o6 o7" },
        { "the one that held it shortest gives way while it waits",
            std::vector<Turn> { { "m", 100 } } + several("o", 9, 200), {}, "m", "o1 o2 o3 o4 o5 o6 o7 o8" },
        { "the one that held it shortest gives way as it is replaced",
            several("o", 8, 200) + std::vector<Turn> { { "m", 0 }, { "p", 0 } }, {}, "m",
            "o1 o2 o3 o4 o5 o6 o7 o8" },
        // p, told, registers again and goes on from what it held: 30 + 30 outweighs a holder's 50.
        { "a told client's next registration goes on from what it held",
            several("k", 8, 50)
                + std::vector<Turn> { { "p", 30 }, { "q", 100 }, { "p", 30 }, { "r", 0 } },
            {}, "p k8 k7", "k1 k2 k3 k4 k5 k6 q p" },
        { "a kept client whose listener went is dropped, never given way for",
            several("k", 8, 50) + std::vector<Turn> { { "m", 10 }, { "r", 0 } }, { "k3" }, "",
            "k1 k2 k4 k5 k6 k7 k8 m" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplacedClients replaced([&](const ReplacedClients::Client& client) { return c.gone.count(client.identifier) > 0; });
        ReplacedClients::Clock::time_point now {};
        std::vector<std::string> gaveWay;
        const Turn* live = nullptr;
        for (const auto& registration : c.registrations) {
            if (live) {
                if (auto unplaced = replaced.keepLive(live->identifier, nullptr, now))
                    gaveWay.push_back(unplaced->identifier);
            }
            replaced.linked({ registration.identifier, nullptr, {} }, false, now);
            now += milliseconds(registration.heldMs);
            live = &registration;
        }
        EXPECT_EQ(joined(gaveWay), c.gaveWay);
        std::vector<std::string> kept;
        for (const auto& client : replaced.takeAll())
            kept.push_back(client.identifier);
        EXPECT_EQ(joined(kept), c.kept);
    }
}

// The latest kept client still listening takes the link back and goes on from what it held; the told
// memory is bounded, and forgotten when the host is disposed.
TEST(ReplacedClients, TakingTheLinkBackAndWhatIsRemembered)
{
    std::set<std::string> gone { "c" };
    ReplacedClients replaced([&](const ReplacedClients::Client& client) { return gone.count(client.identifier) > 0; });
    ReplacedClients::Clock::time_point now {};
    for (const char* identifier : { "a", "b", "c" })
        EXPECT_FALSE(replaced.keep({ identifier, nullptr, milliseconds(100) }));
    auto latest = replaced.takeLatest();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->identifier, "b");
    replaced.linked(*latest, true, now);
    now += milliseconds(10);
    EXPECT_FALSE(replaced.keepLive("b", nullptr, now));
    auto again = replaced.takeLatest();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->heldFor, milliseconds(110));
    EXPECT_EQ(replaced.takeLatest()->identifier, "a");
    EXPECT_FALSE(replaced.takeLatest());

    // Told clients beyond the bound: the one that held the least is forgotten first.
    gone.clear();
    const auto bound = ReplacedClients::maximumKept + ReplacedClients::maximumToldRemembered + 1;
    for (std::size_t i = 0; i < bound; ++i)
        replaced.keep({ "t" + std::to_string(i), nullptr, milliseconds(1000 + i) });
    replaced.takeAll();
    auto heldOnRegistering = [&](const std::string& identifier) {
        replaced.linked({ identifier, nullptr, {} }, false, now);
        auto kept = replaced.keepLive(identifier, nullptr, now);
        EXPECT_FALSE(kept);
        return replaced.takeAll().at(0).heldFor;
    };
    // The first kept gave way first, holding the least: forgotten; the next is remembered, once.
    EXPECT_EQ(heldOnRegistering("t0"), milliseconds(0));
    EXPECT_EQ(heldOnRegistering("t1"), milliseconds(1001));
    EXPECT_EQ(heldOnRegistering("t1"), milliseconds(0));
    replaced.forgetTold();
    EXPECT_EQ(heldOnRegistering("t2"), milliseconds(0));
}
