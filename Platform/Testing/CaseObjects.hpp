#pragma once

#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform::test {

// What a test case made, held weakly, so that the case ends only once each of them has ended. Another
// thread may hold an object a moment past its owner (a block still queued, a connection's handler
// that locked a weak reference, a listener handing over a connection), and what the object does as it
// ends (a log line, a handler, a connection it ends) would then reach the next case.
class CaseObjects {
public:
    // Keeps `object` in view, named `label` for a case that fails, and gives it back. `end`, when given,
    // is what the case's owner does last with it: run on the main thread as the case ends, while the
    // object lives, before anything else runs there, so that a handler of the case, which may refer to
    // its stack, no longer runs, and a case cut short by a failed assertion ends its object too.
    template <typename T>
    std::shared_ptr<T> keep(std::shared_ptr<T> object, std::string label, std::function<void(T&)> end = nullptr)
    {
        std::weak_ptr<T> weak = object;
        std::lock_guard lock(m_mutex);
        m_kept.push_back({ object, std::move(label), end ? [weak, end] {
            if (auto strong = weak.lock())
                end(*strong);
        } : std::function<void()>() });
        return object;
    }

    // Ends what is still alive (each `end`), then spins the main loop (a task queued there may hold an
    // object too) until every object kept has ended, at most `timeoutSeconds`; gives the labels of
    // those still alive then, and forgets all. Main thread only.
    std::vector<std::string> waitUntilEnded(double timeoutSeconds = 20.0)
    {
        std::vector<Kept> kept;
        {
            std::lock_guard lock(m_mutex);
            kept = m_kept;
        }
        for (auto& each : kept) {
            if (each.end)
                each.end();
        }
        spinMainLoopUntil([this] { return alive().empty(); }, timeoutSeconds);
        auto labels = alive();
        std::lock_guard lock(m_mutex);
        m_kept.clear();
        return labels;
    }

private:
    struct Kept {
        std::weak_ptr<const void> object;
        std::string label;
        std::function<void()> end;
    };
    std::vector<std::string> alive() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> labels;
        for (const auto& kept : m_kept) {
            if (!kept.object.expired())
                labels.push_back(kept.label);
        }
        return labels;
    }
    mutable std::mutex m_mutex;
    std::vector<Kept> m_kept;
};

// The objects of the case that runs: a test program runs one case at a time.
inline CaseObjects& caseObjects()
{
    static CaseObjects objects;
    return objects;
}

// The fixture of cases whose objects (kept above) end with the case.
class CaseObjectsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(caseObjects().waitUntilEnded(), std::vector<std::string> {}) << "alive after the case";
    }
};

} // namespace platform::test
