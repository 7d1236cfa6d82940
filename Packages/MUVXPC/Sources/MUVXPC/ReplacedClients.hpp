#pragma once

#include "Platform/XPC/XPCEndpoint.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MUVXPC {

// The clients that newer registrations replaced, which the host keeps to give the link back, and how
// long each held the link: who gives way when places run out, in one place. A few are kept, the
// latest last; past that, the one that held the link the shortest while (all its turns, and those of
// the client of its identifier told before it), of equals the latest replaced, gives way, so that a
// run of registrations replaced within moments never pushes out the client that held the link (the
// main application), and two that register again when told settle. A value: no locks, no calls out;
// the host holds it under its lock and gives it the time.
class ReplacedClients {
public:
    using Clock = std::chrono::steady_clock;
    struct Client {
        std::string identifier;
        std::shared_ptr<platform::XPCEndpoint> endpoint;
        // How long it held the live link, all its turns together.
        Clock::duration heldFor {};
    };
    // Whether a kept client's listener is gone: such a client is dropped, never given way for.
    using IsGone = std::function<bool(const Client&)>;

    // Enough for the main application and a few others registering on the same host.
    static constexpr std::size_t maximumKept = 8;
    // What the clients told they lost their places held, by identifier: the longest few, as a registrant
    // can name itself anew at will.
    static constexpr std::size_t maximumToldRemembered = 16;

    explicit ReplacedClients(IsGone isGone);

    // `client` took the live link at `now`: a client taking the link back goes on from what it held, a
    // registration from what its identifier's client told it lost its place held (once).
    void linked(const Client& client, bool takingBack, Clock::time_point now);
    // The live client, replaced at `now` by a registration, is kept with what it held; the one that
    // gives way, if any (it may be that client itself).
    std::optional<Client> keepLive(const std::string& identifier, std::shared_ptr<platform::XPCEndpoint> endpoint,
        Clock::time_point now);
    // Keeps `client` (one taking the link back that could not) in its place; the one that gives way.
    std::optional<Client> keep(Client client);
    // The latest kept client still listening, taken off.
    std::optional<Client> takeLatest();
    // Every kept client, taken off: the host ends.
    std::vector<Client> takeAll();
    // Forgets what told clients held, too: the host is disposed.
    void forgetTold();

    std::size_t keptCount() const { return m_kept.size(); }

private:
    IsGone m_isGone;
    std::vector<Client> m_kept;
    std::map<std::string, Clock::duration> m_heldByTold;
    // When the live client took the link, and how long it held it on its earlier turns.
    Clock::time_point m_liveSince {};
    Clock::duration m_liveHeldBefore {};
};

} // namespace MUVXPC
