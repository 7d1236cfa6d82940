#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace MainApplicationStandIn {

// One call the stand-in received, with its arguments as text.
struct RecordedCall {
    // Position in the record, from 0.
    std::size_t index = 0;
    std::string selector;
    std::vector<std::string> arguments;
    // Why an argument was refused; nothing when the call was carried out.
    std::optional<std::string> refusal;

    bool accepted() const { return !refusal; }
    // "selector arg1 arg2", with " (refused: reason)" after a refused call.
    std::string description() const;
    // One JSON object: {"index", "selector", "arguments", "refusal"}.
    std::string jsonLine() const;
};

// The calls in the order received, for tests and for the program's record file. Thread-safe. Only the
// latest `keptCalls` stay in memory, so that a stand-in left running with the panel in sync (30 calls a
// second) neither grows without end nor stalls a call to copy all earlier ones; every call still
// reaches the observers (the record file) and is counted.
class CallRecord {
public:
    using Observer = std::function<void(const RecordedCall&)>;
    static constexpr std::size_t keptCalls = 20'000;

    // Appends a call, numbering it; observers run on the caller's thread, outside the record's lock.
    RecordedCall append(
        std::string selector, std::vector<std::string> arguments, std::optional<std::string> refusal = std::nullopt);

    // The calls kept, oldest first.
    std::vector<RecordedCall> calls() const;
    std::vector<std::string> selectors() const;
    // Every call recorded, kept or not.
    std::size_t count() const;

    // Blocks until a call of `selector` at position `from` or later is recorded, or `timeoutSeconds`
    // pass. Wait only on a thread the call does not need (the link delivers on its own queue).
    std::optional<RecordedCall> waitForCall(const std::string& selector, double timeoutSeconds, std::size_t from = 0);

    int addObserver(Observer observer);
    void removeObserver(int token);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<RecordedCall> m_calls;
    std::size_t m_letGo = 0; // calls no longer kept, all before m_calls
    std::map<int, Observer> m_observers;
    int m_nextToken = 1;
};

// The record's file (--record): one JSON line a call, appended. A line that cannot be made for want of
// memory is left out, and said once (as soon as memory allows the saying); the calls go on.
// Thread-safe.
class CallRecordFile {
public:
    using Say = std::function<void(const std::string&)>;
    // Throws platform::Error when the file cannot be opened.
    CallRecordFile(const std::filesystem::path& path, Say say);
    void write(const RecordedCall& call) noexcept;

private:
    std::mutex m_mutex;
    std::ofstream m_stream;
    Say m_say;
    enum class GivenUp { none, unsaid, said } m_givenUp = GivenUp::none;
    std::size_t m_firstGivenUp = 0;
};

} // namespace MainApplicationStandIn
