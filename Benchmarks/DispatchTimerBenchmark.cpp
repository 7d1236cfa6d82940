// How late a repeating dispatch timer's handler starts after each deadline, beside a bare thread that
// sleeps until the same deadlines (the baseline: one wake-up, the least a timer can cost), alone and
// beside four busy processes. The two take turns in short blocks so that both see the same load.
#include "BusyProcesses.hpp"

#include "Platform/Dispatch/DispatchGroup.hpp"
#include "Platform/Dispatch/DispatchSource.hpp"

#include <benchmark/benchmark.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;

namespace {

constexpr double kInterval = 0.005;
constexpr int kTicksPerBlock = 20;

double microsecondsLate(DispatchClock::time_point deadline)
{
    return std::chrono::duration<double, std::micro>(DispatchClock::now() - deadline).count();
}

// One block of ticks of a repeating timer on a serial queue, as the panel's sync timer runs.
void timerBlock(std::vector<double>& lateness)
{
    auto queue = DispatchQueue::make("bench.timer");
    auto timer = DispatchSourceTimer::make(queue);
    const auto interval = dispatchInterval(kInterval);
    const auto first = DispatchClock::now() + interval;
    std::uint64_t ticks = 0;
    DispatchGroup done;
    done.enter();
    timer->setEventHandler([&] {
        // Merged ticks were missed: the handler answers for the last deadline it stands for.
        ticks += timer->data();
        lateness.push_back(microsecondsLate(first + interval * static_cast<int>(ticks - 1)));
        if (lateness.size() % kTicksPerBlock == 0) {
            timer->cancel();
            done.leave();
        }
    });
    timer->schedule({ first }, kInterval);
    timer->resume();
    done.wait();
    queue->sync([] {}); // the handler that left the group has returned
}

void bareThreadBlock(std::vector<double>& lateness)
{
    std::thread([&] {
        // The same slack as the timer's threads, so that the two differ only in what the timer adds.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        std::mutex mutex;
        std::condition_variable condition;
        std::unique_lock lock(mutex);
        auto deadline = DispatchClock::now();
        for (int i = 0; i < kTicksPerBlock; ++i) {
            deadline += dispatchInterval(kInterval);
            while (DispatchClock::now() < deadline)
                condition.wait_until(lock, deadline);
            lateness.push_back(microsecondsLate(deadline));
        }
    }).join();
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()))];
}

// The argument: how many busy processes load the machine meanwhile.
void timerLateness(benchmark::State& state)
{
    bench::BusyProcesses load(static_cast<int>(state.range(0)));
    std::vector<double> timer, bare;
    for (auto _ : state) {
        const auto start = DispatchClock::now();
        timerBlock(timer);
        state.SetIterationTime(std::chrono::duration<double>(DispatchClock::now() - start).count());
        bareThreadBlock(bare);
    }
    state.counters["timer_median_us"] = percentile(timer, 0.5);
    state.counters["timer_p99_us"] = percentile(timer, 0.99);
    state.counters["timer_max_us"] = percentile(timer, 1);
    state.counters["bare_median_us"] = percentile(bare, 0.5);
    state.counters["bare_p99_us"] = percentile(bare, 0.99);
    state.counters["bare_max_us"] = percentile(bare, 1);
}

} // namespace

BENCHMARK(timerLateness)->Arg(0)->Arg(4)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
