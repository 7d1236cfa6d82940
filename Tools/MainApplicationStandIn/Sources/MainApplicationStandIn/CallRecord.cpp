#include "MainApplicationStandIn/CallRecord.hpp"

#include <nlohmann/json.hpp>

#include <chrono>

namespace MainApplicationStandIn {

std::string RecordedCall::description() const
{
    std::string text = selector;
    for (const auto& argument : arguments)
        text += " " + argument;
    if (refusal)
        text += " (refused: " + *refusal + ")";
    return text;
}

std::string RecordedCall::jsonLine() const
{
    nlohmann::json object { { "index", index }, { "selector", selector }, { "arguments", arguments } };
    object["refusal"] = refusal ? nlohmann::json(*refusal) : nlohmann::json(nullptr);
    // Text from the peer need not be UTF-8; replace what is not rather than fail.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

RecordedCall CallRecord::append(
    std::string selector, std::vector<std::string> arguments, std::optional<std::string> refusal)
{
    RecordedCall call;
    std::vector<Observer> observers;
    {
        std::lock_guard lock(m_mutex);
        call.index = m_letGo + m_calls.size();
        call.selector = std::move(selector);
        call.arguments = std::move(arguments);
        call.refusal = std::move(refusal);
        m_calls.push_back(call);
        if (m_calls.size() > keptCalls) {
            m_calls.pop_front();
            ++m_letGo;
        }
        if (!m_observers.empty()) {
            observers.reserve(m_observers.size());
            for (const auto& [token, observer] : m_observers)
                observers.push_back(observer);
        }
    }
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
        for (std::size_t i = from > m_letGo ? from - m_letGo : 0; i < m_calls.size(); ++i)
            if (m_calls[i].selector == selector) {
                found = m_calls[i];
                return true;
            }
        return false;
    };
    m_changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), look);
    return found;
}

int CallRecord::addObserver(Observer observer)
{
    std::lock_guard lock(m_mutex);
    int token = m_nextToken++;
    m_observers.emplace(token, std::move(observer));
    return token;
}

void CallRecord::removeObserver(int token)
{
    std::lock_guard lock(m_mutex);
    m_observers.erase(token);
}

} // namespace MainApplicationStandIn
