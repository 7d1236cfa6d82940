#include "MainApplicationStandIn/CallRecord.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/OutOfMemory.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>

namespace MainApplicationStandIn {

std::string RecordedCall::description() const
{
    // A refused call gets its reason after the arguments: selector "a:" with argument "1", refused
    // for "bad", gives "a: 1 (refused: bad)".
    std::string text = selector;
    for (const auto& argument : arguments)
        text += " " + argument;
    if (refusal)
        text += " (refused: " + *refusal + ")";
    return text;
}

std::string RecordedCall::jsonLine() const
{
    // Made of JSON texts alone, the object's keys in order: a JSON array or object takes memory to
    // destroy, in a destructor that may not throw, so that memory running out would end the process.
    // Text from the peer need not be UTF-8; replace what is not rather than fail.
    auto text = [](const std::string& value) {
        // Dumping a single string gives its quoted, escaped JSON text; -1 keeps it compact, and
        // the replace handler puts U+FFFD in place of bytes that are not UTF-8.
        return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    // Example: arguments {"1.5"}, index 3, no refusal, selector "a:" give
    // {"arguments":["1.5"],"index":3,"refusal":null,"selector":"a:"}.
    std::string line = "{\"arguments\":[";
    for (std::size_t i = 0; i < arguments.size(); ++i)
        line += (i ? "," : "") + text(arguments[i]);
    line += "],\"index\":" + std::to_string(index) + ",\"refusal\":" + (refusal ? text(*refusal) : "null")
        + ",\"selector\":" + text(selector) + "}";
    return line;
}

RecordedCall CallRecord::append(
    std::string selector, std::vector<std::string> arguments, std::optional<std::string> refusal)
{
    RecordedCall call;
    std::vector<Observer> observers;
    {
        std::lock_guard lock(m_mutex);
        // Numbered before the push, counting the calls already let go, so indices stay continuous
        // after trimming: with 20,000 kept and 5 let go, the next call is 20,005.
        call.index = m_letGo + m_calls.size();
        call.selector = std::move(selector);
        call.arguments = std::move(arguments);
        call.refusal = std::move(refusal);
        m_calls.push_back(call);
        // Each call popped from the front raises m_letGo, so m_letGo + m_calls.size() stays the
        // count of every call appended.
        if (m_calls.size() > keptCalls) {
            m_calls.pop_front();
            ++m_letGo;
        }
        // Observers are copied under the lock and run after it is released, so an observer may
        // call back into the record without deadlocking; an observer removed while append runs may
        // still get this call.
        if (!m_observers.empty()) {
            observers.reserve(m_observers.size());
            for (const auto& [token, observer] : m_observers)
                observers.push_back(observer);
        }
    }
    // Waiters are woken only once the call is in m_calls, so their predicate finds it.
    m_changed.notify_all();
    for (const auto& observer : observers)
        observer(call);
    return call;
}

std::vector<RecordedCall> CallRecord::calls() const
{
    std::lock_guard lock(m_mutex);
    return { m_calls.begin(), m_calls.end() };
}

std::vector<std::string> CallRecord::selectors() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> selectors;
    for (const auto& call : m_calls)
        selectors.push_back(call.selector);
    return selectors;
}

std::size_t CallRecord::count() const
{
    std::lock_guard lock(m_mutex);
    return m_letGo + m_calls.size();
}

std::optional<RecordedCall> CallRecord::waitForCall(
    const std::string& selector, double timeoutSeconds, std::size_t from)
{
    std::unique_lock lock(m_mutex);
    std::optional<RecordedCall> found;
    auto look = [&] {
        // `from` counts every call ever appended, so m_letGo is taken off to get a deque position:
        // with 100 let go, from 150 starts at 50, and from 40 starts at the oldest call kept.
        for (std::size_t i = from > m_letGo ? from - m_letGo : 0; i < m_calls.size(); ++i)
            if (m_calls[i].selector == selector) {
                found = m_calls[i];
                return true;
            }
        return false;
    };
    // The predicate is checked before any wait, so a matching call already recorded returns at
    // once; on timeout `found` stays empty.
    m_changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), look);
    return found;
}

int CallRecord::addObserver(Observer observer)
{
    std::lock_guard lock(m_mutex);
    // Tokens start at 1 and only rise, so a removed token is not handed out again.
    int token = m_nextToken++;
    m_observers.emplace(token, std::move(observer));
    return token;
}

void CallRecord::removeObserver(int token)
{
    std::lock_guard lock(m_mutex);
    m_observers.erase(token);
}

CallRecordFile::CallRecordFile(const std::filesystem::path& path, Say say)
    : m_stream(path, std::ios::app)
    , m_say(std::move(say))
{
    // errno may be 0 when the stream fails to open; EIO stands in then.
    if (!m_stream)
        throw platform::Error::posix(errno ? errno : EIO, path.string());
}

void CallRecordFile::write(const RecordedCall& call) noexcept
{
    std::string line;
    // The line is made before taking the lock; `made` is false when memory ran out while making
    // it.
    const bool made = platform::ranWithinMemory([&] { line = call.jsonLine() + '\n'; });
    std::lock_guard lock(m_mutex);
    if (made) {
        m_stream << line << std::flush;
    } else if (m_givenUp == GivenUp::none) {
        m_givenUp = GivenUp::unsaid;
        m_firstGivenUp = call.index;
    }
    // The saying is tried on every write while unsaid, including writes whose own line was made,
    // so it comes with the first call for which memory allows it, and never again once said.
    if (m_givenUp == GivenUp::unsaid && platform::ranWithinMemory([&] {
            m_say("Call record: not enough memory to make the line of call " + std::to_string(m_firstGivenUp)
                + "; left it out, and any more such lines without a word");
        }))
        m_givenUp = GivenUp::said;
}

} // namespace MainApplicationStandIn
