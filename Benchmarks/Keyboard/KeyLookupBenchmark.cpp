// The key lookup every key-down of the widgets runs, beside a hash-map lookup of the same codes,
// which is what a dictionary from code to key would cost; and the whole key-down path of a key
// handler (key, modifiers, shortcut match).
#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKKeyboard/Keyboard/KeyShortcut.hpp"

#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

using namespace QRVKKeyboard;

namespace {

// Every code from 0 to 255: the keys, the gaps and the codes above the table.
std::vector<std::uint16_t> codes()
{
    std::vector<std::uint16_t> out;
    for (std::uint16_t code = 0; code < 256; ++code)
        out.push_back(code);
    return out;
}

void keyFromKeyCode(benchmark::State& state)
{
    auto all = codes();
    for (auto _ : state) {
        for (auto code : all)
            benchmark::DoNotOptimize(Keyboard::keyFromKeyCode(code));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(all.size()));
}
BENCHMARK(keyFromKeyCode);

void baselineHashMapLookup(benchmark::State& state)
{
    std::unordered_map<std::uint16_t, Keyboard::Key> map;
    for (auto key : Keyboard::allKeys())
        map.emplace(Keyboard::keyCode(key), key);
    auto all = codes();
    for (auto _ : state) {
        for (auto code : all) {
            auto found = map.find(code);
            benchmark::DoNotOptimize(found == map.end() ? std::nullopt : std::optional(found->second));
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(all.size()));
}
BENCHMARK(baselineHashMapLookup);

void keyDownMatchesShortcut(benchmark::State& state)
{
    KeyShortcut shortcut(Keyboard::Key::s, { KeyModifier::command, KeyModifier::shift });
    platform::ModifierFlags flags = platform::ModifierFlags::command | platform::ModifierFlags::shift;
    auto code = Keyboard::keyCode(Keyboard::Key::s);
    for (auto _ : state) {
        benchmark::DoNotOptimize(code);
        auto key = Keyboard::keyFromKeyCode(code);
        bool matched = key && shortcut.matches(*key, KeyModifiers::fromFlags(flags));
        benchmark::DoNotOptimize(matched);
    }
}
BENCHMARK(keyDownMatchesShortcut);

} // namespace

BENCHMARK_MAIN();
