/*
 * Keeps replaced clients in a vector, latest at the back, and times the live client's hold from
 * what linked() sets and keepLive() reads. keep() drops gone clients before counting, so one whose
 * listener went never costs another its place. Past maximumKept it removes the shortest holder and
 * records its time by identifier, which linked() uses once when that identifier registers again.
 */
#include "MUVXPC/ReplacedClients.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace MUVXPC {

ReplacedClients::ReplacedClients(IsGone isGone)
    : m_isGone(std::move(isGone))
{
}

void ReplacedClients::linked(const Client& client, bool takingBack, Clock::time_point now)
{
    m_liveSince = now;
    if (takingBack) {
        m_liveHeldBefore = client.heldFor;
    } else if (auto told = m_heldByTold.find(client.identifier); told != m_heldByTold.end()) {
        // Told, it registered again: it goes on from what it held, or two that do so would take the link
        // from each other for good beside longer holders, each starting at nothing.
        m_liveHeldBefore = told->second;
        m_heldByTold.erase(told);
    } else {
        m_liveHeldBefore = {};
    }
}

std::optional<ReplacedClients::Client> ReplacedClients::keepLive(
    const std::string& identifier, std::shared_ptr<platform::XPCEndpoint> endpoint, Clock::time_point now)
{
    // Example: linked at 10s having held 3s before, replaced at 14s, it is kept with heldFor 3s +
    // 4s = 7s.
    return keep({ identifier, std::move(endpoint), m_liveHeldBefore + (now - m_liveSince) });
}

std::optional<ReplacedClients::Client> ReplacedClients::keep(Client client)
{
    std::erase_if(m_kept, [this](const Client& each) { return m_isGone(each); });
    m_kept.push_back(std::move(client));
    if (m_kept.size() <= maximumKept)
        return std::nullopt;
    // Scanning from the back makes min_element's first minimum the latest replaced among equals.
    auto shortest = std::min_element(
        m_kept.rbegin(), m_kept.rend(), [](const Client& a, const Client& b) { return a.heldFor < b.heldFor; });
    auto unplaced = std::move(*shortest);
    // The base of the iterator after a reverse iterator points at the same element.
    m_kept.erase(std::next(shortest).base());
    auto& remembered = m_heldByTold[unplaced.identifier];
    remembered = std::max(remembered, unplaced.heldFor);
    if (m_heldByTold.size() > maximumToldRemembered)
        m_heldByTold.erase(std::min_element(m_heldByTold.begin(), m_heldByTold.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; }));
    return unplaced;
}

std::optional<ReplacedClients::Client> ReplacedClients::takeLatest()
{
    // A gone client found on the way is dropped, not returned.
    while (!m_kept.empty()) {
        auto client = std::move(m_kept.back());
        m_kept.pop_back();
        if (!m_isGone(client))
            return client;
    }
    return std::nullopt;
}

std::vector<ReplacedClients::Client> ReplacedClients::takeAll()
{
    return std::exchange(m_kept, {});
}

void ReplacedClients::forgetTold()
{
    m_heldByTold.clear();
}

} // namespace MUVXPC
