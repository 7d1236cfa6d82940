#pragma once

#include "MainApplicationStandIn/StandInModel.hpp"
#include "MainApplicationStandIn/StandInOptions.hpp"

#include "MUVXPC/ServiceClient.hpp"

#include "Platform/Dispatch/DirectoryWatchSource.hpp"
#include "Platform/Dispatch/PacedLog.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include <sys/types.h>

namespace MainApplicationStandIn {

// The program: the model exported through a ServiceClient registered with the panel's host. It keeps
// registering until a host takes it, and again whenever the link ends, so the panel and the stand-in
// may start in either order and either may restart. Once another main application has taken the link
// from it, it does not register again while that host lives: the host gives the link back when the
// other one goes, and a host that went (its socket gone from the runtime folder, or another in its
// place) is registered with anew; told that the host no longer keeps it, it registers again at once. While it waits for
// the panel to publish its host it also watches the runtime folder, and registers as soon as the host's socket appears
// there. Main thread only.
class StandInApplication : public std::enable_shared_from_this<StandInApplication> {
public:
    // Seconds between registration attempts while no host answers.
    static constexpr double retryInterval = 0.5;

    // Throws platform::Error when the output folder or the record file cannot be made. `retrySeconds`:
    // the time between registration attempts.
    static std::shared_ptr<StandInApplication> make(const StandInOptions& options, double retrySeconds = retryInterval);
    ~StandInApplication();

    const StandInOptions& options() const { return m_options; }
    const std::shared_ptr<StandInModel>& model() const { return m_model; }
    const std::shared_ptr<MUVXPC::ServiceClient>& client() const { return m_client; }
    bool isConnected() const { return m_client->isConnected(); }
    // Whether another main application holds the link that it took from this one.
    bool wasReplaced() const { return m_client->isReplaced(); }

    // Registers with the host (and starts playing when asked).
    void start();
    // Stops registering, ends the link and removes the temporary rendered files; once, also when the
    // application is released without it.
    void stop();

private:
    StandInApplication(const StandInOptions& options, double retrySeconds);
    void registerWithHost();
    void scheduleRegistration();
    // No host to register with (no socket, or one a panel that died left): said once, then tries
    // again quietly, and at once when the host's socket appears.
    void waitForHost();
    void watchForHost();
    void stopWatchingForHost();
    // Whether the panel's named host has its socket in place.
    bool hostIsPublished() const;
    // The socket of the panel's named host: its device, inode and change time (an inode number may
    // be used again at once), nothing while there is none.
    using SocketIdentity = std::tuple<dev_t, ino_t, std::int64_t>;
    std::optional<SocketIdentity> hostSocketIdentity() const;
    void replaced();
    void unplaced();
    void tookLinkBack();

    StandInOptions m_options;
    std::shared_ptr<StandInModel> m_model;
    std::shared_ptr<MUVXPC::ServiceClient> m_client;
    // The lines of the link's events, which the panel's host and whoever registers with it can cause
    // at will (replacing this one, giving the link back, ending it, telling it at once): paced.
    platform::PacedLog m_registeredLog;
    platform::PacedLog m_linkEndedLog;
    platform::PacedLog m_replacedLog;
    platform::PacedLog m_unplacedLog;
    platform::PacedLog m_tookBackLog;
    platform::PacedLog m_hostWentLog;
    double m_retrySeconds;
    bool m_running = false;
    bool m_stopped = false;
    // Counts registrations started and tries scheduled: a timed try runs only if nothing came after it.
    std::uint64_t m_registrationRound = 0;
    std::shared_ptr<platform::DirectoryWatchSource> m_hostFolderWatch;
    bool m_waitingForHost = false;
    // The host's socket when the link was taken from this one, until it comes back or the wait ends.
    std::optional<SocketIdentity> m_replacedOnHost;
    std::unique_ptr<CallRecordFile> m_recordFile;
    int m_recordToken = 0;
};

} // namespace MainApplicationStandIn
