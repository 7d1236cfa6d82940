/*
 * Tests ThreadSafe, a box whose value is read with wrappedValue, replaced with setWrappedValue and
 * changed in place with modifyWrappedValue. HeldCopy makes reads visible: its copy constructor
 * registers with a Gate and blocks until the gate opens, and its move assignment records how many
 * copies were still inside. Other tests check concurrent in-place inserts, that a throwing
 * modification keeps its change and releases the lock, and that copies of a box share one value.
 */
#include "QRVKUtils/Definitions/ThreadSafe.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace QRVKUtils;

namespace {

// A value whose copies (taken by readers under the shared lock) wait until released, so a test
// can hold readers inside the lock and see who else gets in.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int copiesInside = 0;
    bool open = false;
    // Stays -1 until a move assignment records the count, so -1 means no write has landed yet.
    int copiesInsideWhenWritten = -1;

    bool waitFor(const std::function<bool()>& condition)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), condition);
    }
};

struct HeldCopy {
    Gate* gate = nullptr;

    explicit HeldCopy(Gate* g)
        : gate(g)
    {
    }
    HeldCopy(const HeldCopy& other)
        : gate(other.gate)
    {
        std::unique_lock lock(gate->mutex);
        ++gate->copiesInside;
        gate->changed.notify_all();
        // The 10-second limit lets a stuck test finish instead of hanging.
        gate->changed.wait_for(lock, std::chrono::seconds(10), [&] { return gate->open; });
        --gate->copiesInside;
    }
    HeldCopy(HeldCopy&& other) noexcept
        : gate(other.gate)
    {
    }
    HeldCopy& operator=(HeldCopy&& other)
    {
        std::lock_guard lock(other.gate->mutex);
        // The count is read under the gate's mutex, giving the number of readers still inside at
        // the moment the write lands.
        other.gate->copiesInsideWhenWritten = other.gate->copiesInside;
        gate = other.gate;
        return *this;
    }
};

} // namespace

TEST(ThreadSafe, ReadersShareTheLockAndAWriterWaitsForThem)
{
    Gate gate;
    ThreadSafe<HeldCopy> box { HeldCopy(&gate) };
    std::thread first([&] { box.wrappedValue(); });
    std::thread second([&] { box.wrappedValue(); });
    // Both readers blocked inside their copies at once proves the read lock is shared.
    ASSERT_TRUE(gate.waitFor([&] { return gate.copiesInside == 2; })) << "two readers must be inside at once";

    std::atomic<bool> writerStarted = false;
    std::thread writer([&] {
        writerStarted = true;
        box.setWrappedValue(HeldCopy(&gate));
    });
    // writerStarted only shows the thread began. The check below still catches a writer that got
    // through before the gate opened.
    while (!writerStarted)
        std::this_thread::yield();
    {
        std::lock_guard lock(gate.mutex);
        EXPECT_EQ(gate.copiesInsideWhenWritten, -1) << "the writer got in while readers held the lock";
        gate.open = true;
    }
    gate.changed.notify_all();
    first.join();
    second.join();
    writer.join();
    // Once the gate opens the readers leave, and the writer's assignment finds none inside.
    EXPECT_EQ(gate.copiesInsideWhenWritten, 0);
}

TEST(ThreadSafe, InPlaceModificationsFromManyThreadsKeepEveryEntry)
{
    ThreadSafe<std::map<std::string, int>> box;
    constexpr int threads = 8, perThread = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                // 8 threads × 300 distinct keys make 2400 entries, so a lost insert would leave
                // fewer.
                box.modifyWrappedValue([&](auto& map) { map[std::to_string(t) + "-" + std::to_string(i)] = i; });
                // Readers run among the writers; each sees a whole map.
                if (i % 30 == 0) {
                    EXPECT_LE(box.wrappedValue().size(), static_cast<std::size_t>(threads * perThread));
                }
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(box.wrappedValue().size(), static_cast<std::size_t>(threads * perThread));
}

TEST(ThreadSafe, AFailedModificationLeavesTheBoxUnlocked)
{
    ThreadSafe<int> box(1);
    // The change made before the throw stays, and the lock is released, so the set and modify that
    // follow do not deadlock.
    EXPECT_THROW(box.modifyWrappedValue([](int& value) {
        value = 2;
        throw std::runtime_error("failed");
    }),
        std::runtime_error);
    EXPECT_EQ(box.wrappedValue(), 2);
    box.setWrappedValue(3);
    // modifyWrappedValue passes back the closure's result: 3 × 10 = 30.
    EXPECT_EQ(box.modifyWrappedValue([](int& value) { return value * 10; }), 30);
}

TEST(ThreadSafe, CopiesShareOneGuardedValue)
{
    ThreadSafe<std::string> box("a");
    // Copying the box shares the guarded value, so a write through the copy shows in the original.
    auto copy = box;
    copy.setWrappedValue("b");
    EXPECT_EQ(box.wrappedValue(), "b");
}
