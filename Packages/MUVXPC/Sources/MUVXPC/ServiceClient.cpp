#include "MUVXPC/ServiceClient.hpp"
#include "MUVXPC/MUVRemoteTransport.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/Guarded.hpp"
#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/Log/OSLog.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace MUVXPC {

using platform::NSLog;

namespace {
    void writeClientLine(const std::string& line)
    {
        NSLog(line);
    }

    // The handler calls under way, by thread: once closed, none starts, and closing waits for those of
    // other threads to end (the closing thread's own, a handler that lets go of the client, goes on).
    class HandlerCalls {
    public:
        // Runs `call` unless closed.
        template <typename Call> void run(Call&& call)
        {
            {
                std::lock_guard lock(m_mutex);
                if (m_closed)
                    return;
                m_callers.push_back(std::this_thread::get_id());
            }
            struct Leave {
                HandlerCalls& calls;
                ~Leave() { calls.leave(); }
            } leave { *this };
            call();
        }
        void closeAndWait()
        {
            std::unique_lock lock(m_mutex);
            m_closed = true;
            const auto self = std::this_thread::get_id();
            m_ended.wait(lock, [&] {
                return std::all_of(m_callers.begin(), m_callers.end(), [&](auto caller) { return caller == self; });
            });
        }

    private:
        void leave()
        {
            std::lock_guard lock(m_mutex);
            m_callers.erase(std::find(m_callers.begin(), m_callers.end(), std::this_thread::get_id()));
            m_ended.notify_all();
        }
        std::mutex m_mutex;
        std::condition_variable m_ended;
        std::vector<std::thread::id> m_callers;
        bool m_closed = false;
    };
} // namespace

// The client's state and handlers, which the listeners (as their delegate), the registration and the
// connections hold, weakly, and lock only while they run: the client itself is held by its owner alone,
// so that it is released where its owner lets it go. Once released, the core answers nothing and runs
// no handler.
class ServiceClient::Core : public platform::XPCListenerDelegate, public std::enable_shared_from_this<Core> {
public:
    Core(std::string identifier, std::string hostName, std::shared_ptr<MUVRemoteModel> delegate)
        : hostName(std::move(hostName))
        , identifier(std::move(identifier))
        , m_connectedLog(writeClientLine)
        , m_answeredLateLog(writeClientLine)
        , m_noDelegateLog(writeClientLine)
        , m_resumedLog(writeClientLine)
        , m_tookBackLog(writeClientLine)
        , m_replacedLog(writeClientLine)
        , m_refusedLog(writeClientLine)
        , m_unplacedLog(writeClientLine)
        , m_delegate(std::move(delegate))
    {
    }

    std::shared_ptr<MUVRemoteModel> delegate() const
    {
        std::lock_guard lock(m_mutex);
        return m_delegate;
    }
    void setDelegate(std::shared_ptr<MUVRemoteModel> delegate)
    {
        std::lock_guard lock(m_mutex);
        m_delegate = std::move(delegate);
    }
    bool isConnected() const
    {
        std::lock_guard lock(m_mutex);
        return m_state == State::linked;
    }
    bool isReplaced() const
    {
        std::lock_guard lock(m_mutex);
        return m_state == State::replaced;
    }
    bool isReleased() const
    {
        std::lock_guard lock(m_mutex);
        return m_released;
    }
    std::shared_ptr<platform::XPCListener> currentListener() const
    {
        std::lock_guard lock(m_mutex);
        return m_currentListener;
    }

    void startRegistration(std::function<void(const platform::MachXPCService::Result&)> completionHandler);
    bool shouldAcceptNewConnection(
        platform::XPCListener& listener, std::shared_ptr<platform::XPCConnection> connection) override;
    void invalidate();
    // The client is let go: ends everything at once, and nothing runs after.
    void release();

    const std::string hostName;
    const std::string identifier;
    platform::Guarded<Handler> interruptionHandler;
    platform::Guarded<Handler> invalidationHandler;
    platform::Guarded<Handler> replacementHandler;
    platform::Guarded<Handler> unplacedHandler;
    platform::Guarded<ConnectionHandler> connectionHandler;

private:
    // Where the client stands; connected only when `linked`.
    enum class State {
        // Not registered, or its connection was interrupted.
        idle,
        // Started; the answer is on its way.
        registering,
        linked,
        // A newer registration took the link: the next connection the host opens gives it back.
        replaced,
        // Invalidated, the link broke, or the host keeps it no more, until the next start: a
        // connection the listener brings in later is refused, and a registration's answer still on its
        // way connects nothing.
        ended,
    };
    // How a connection ended, for the client.
    enum class End { interrupted, broke, replaced, unplaced };

    void registrationAnswered(std::uint64_t registration, platform::MachXPCService::Result result,
        const std::function<void(const platform::MachXPCService::Result&)>& completionHandler);
    void logRegistration(const platform::MachXPCService::Result& result);
    bool acceptUnplaced(platform::XPCListener& listener);
    void connectionEnded(const std::shared_ptr<platform::XPCConnection>& connection, bool interrupted);
    // What the client ends as it ends: its accepted connections and its listener.
    struct Ending {
        std::vector<std::shared_ptr<platform::XPCConnection>> connections;
        std::shared_ptr<platform::XPCListener> listener;
    };
    // Called with m_mutex held: the state ended, what it ends taken. Ended by endAll() once the locks
    // are let go, so that nothing is called out under them.
    Ending endLocked();
    static void endAll(Ending ending);
    // Called with m_telling held, after the change is made: connectionHandler with `connected`, here,
    // then `then` (if any) posted to the main thread.
    void tellLocked(bool connected, platform::Guarded<Handler> Core::*then = nullptr);
    void runOnMain(std::function<void(Core&)> task);

    // Lines the host's end causes at will, by answering, connecting, replacing the client and letting it
    // back: paced.
    platform::PacedLog m_connectedLog;
    platform::PacedLog m_answeredLateLog;
    platform::PacedLog m_noDelegateLog;
    platform::PacedLog m_resumedLog;
    platform::PacedLog m_tookBackLog;
    platform::PacedLog m_replacedLog;
    platform::PacedLog m_refusedLog;
    platform::PacedLog m_unplacedLog;
    // Held from a change of the state until it is told: the changes are told one at a time, in their
    // order, the handlers posted to the main thread in it too. Taken only where the state changes in a
    // way that is told (never to take a connection that changes nothing, which a connectionHandler may
    // wait for), before m_mutex; nothing but the handler is called out under it.
    std::mutex m_telling;
    HandlerCalls m_handlerCalls;
    mutable std::mutex m_mutex;
    // Whether the latest registration found no host: said once until another outcome.
    bool m_foundNoHost = false;
    std::shared_ptr<MUVRemoteModel> m_delegate;
    State m_state = State::idle;
    bool m_released = false;
    // Counts starts: the answer to an earlier start's registration speaks for nothing.
    std::uint64_t m_registration = 0;
    // The connection that speaks for the client now.
    std::shared_ptr<platform::XPCConnection> m_connection;
    // Every connection the listeners brought in that has not ended, the replaced ones too: a resumed
    // connection answers calls until it is invalidated, so invalidating the client ends them all.
    std::vector<std::weak_ptr<platform::XPCConnection>> m_accepted;
    std::shared_ptr<platform::XPCListener> m_currentListener;
};

std::shared_ptr<ServiceClient> ServiceClient::make(
    std::string identifier, std::string hostName, std::shared_ptr<MUVRemoteModel> delegate)
{
    return std::shared_ptr<ServiceClient>(
        new ServiceClient(std::make_shared<Core>(std::move(identifier), std::move(hostName), std::move(delegate))));
}

ServiceClient::ServiceClient(std::shared_ptr<Core> core)
    : m_core(std::move(core))
{
}

ServiceClient::~ServiceClient()
{
    NSLog("* { ServiceClient " + m_core->identifier + " }");
    m_core->release();
}

void ServiceClient::Core::release()
{
    Ending ending;
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_delegate.reset();
        m_connection.reset();
        ending = endLocked();
    }
    // A call begun on another thread ends before the owner goes on, and none starts after.
    m_handlerCalls.closeAndWait();
    interruptionHandler.set(nullptr);
    invalidationHandler.set(nullptr);
    replacementHandler.set(nullptr);
    unplacedHandler.set(nullptr);
    connectionHandler.set(nullptr);
    // A resumed connection lives until it ends: left, it would go on serving the host with nobody to
    // own it. Their handlers find the client released.
    endAll(std::move(ending));
    m_connectedLog.flush();
    m_answeredLateLog.flush();
    m_noDelegateLog.flush();
    m_resumedLog.flush();
    m_tookBackLog.flush();
    m_replacedLog.flush();
    m_refusedLog.flush();
    m_unplacedLog.flush();
}

ServiceClient::Core::Ending ServiceClient::Core::endLocked()
{
    m_state = State::ended;
    Ending ending;
    for (auto& accepted : m_accepted) {
        if (auto connection = accepted.lock())
            ending.connections.push_back(std::move(connection));
    }
    m_accepted.clear();
    ending.listener = std::move(m_currentListener);
    return ending;
}

void ServiceClient::Core::endAll(Ending ending)
{
    for (auto& connection : ending.connections)
        connection->invalidate();
    if (ending.listener) {
        ending.listener->setDelegate({});
        ending.listener->invalidate();
    }
}

const std::string& ServiceClient::hostName() const
{
    return m_core->hostName;
}

const std::string& ServiceClient::identifier() const
{
    return m_core->identifier;
}

std::shared_ptr<MUVRemoteModel> ServiceClient::delegate() const
{
    return m_core->delegate();
}

void ServiceClient::setDelegate(std::shared_ptr<MUVRemoteModel> delegate)
{
    m_core->setDelegate(std::move(delegate));
}

bool ServiceClient::isConnected() const
{
    return m_core->isConnected();
}

bool ServiceClient::isReplaced() const
{
    return m_core->isReplaced();
}

ServiceClient::Handler ServiceClient::interruptionHandler() const
{
    return m_core->interruptionHandler.get();
}

void ServiceClient::setInterruptionHandler(Handler handler)
{
    m_core->interruptionHandler.set(std::move(handler));
}

ServiceClient::Handler ServiceClient::invalidationHandler() const
{
    return m_core->invalidationHandler.get();
}

void ServiceClient::setInvalidationHandler(Handler handler)
{
    m_core->invalidationHandler.set(std::move(handler));
}

ServiceClient::Handler ServiceClient::replacementHandler() const
{
    return m_core->replacementHandler.get();
}

void ServiceClient::setReplacementHandler(Handler handler)
{
    m_core->replacementHandler.set(std::move(handler));
}

ServiceClient::Handler ServiceClient::unplacedHandler() const
{
    return m_core->unplacedHandler.get();
}

void ServiceClient::setUnplacedHandler(Handler handler)
{
    m_core->unplacedHandler.set(std::move(handler));
}

ServiceClient::ConnectionHandler ServiceClient::connectionHandler() const
{
    return m_core->connectionHandler.get();
}

void ServiceClient::setConnectionHandler(ConnectionHandler handler)
{
    m_core->connectionHandler.set(std::move(handler));
}

std::shared_ptr<platform::XPCListener> ServiceClient::currentListener() const
{
    return m_core->currentListener();
}

void ServiceClient::start(std::function<void(bool taken)> completionHandler)
{
    m_core->startRegistration(completionHandler
            ? [completionHandler = std::move(completionHandler)](
                  const platform::MachXPCService::Result& result) { completionHandler(result.taken()); }
            : std::function<void(const platform::MachXPCService::Result&)>());
}

void ServiceClient::start(std::function<void(const platform::MachXPCService::Result&)> completionHandler)
{
    m_core->startRegistration(std::move(completionHandler));
}

void ServiceClient::invalidate()
{
    m_core->invalidate();
}

void ServiceClient::Core::logRegistration(const platform::MachXPCService::Result& result)
{
    using Kind = platform::MachXPCService::Result::Kind;
    bool sayNoHost = false;
    {
        std::lock_guard lock(m_mutex);
        sayNoHost = result.kind == Kind::noHost && !m_foundNoHost;
        m_foundNoHost = result.kind == Kind::noHost;
    }
    if (result.kind == Kind::noHost) {
        if (sayNoHost)
            NSLog("☎️🧑🦰 No host " + hostName + " yet (" + result.reason + "); waiting for it");
        return;
    }
    if (result.taken()) {
        // Paced: a host that ends the link at once can have the client register again and again.
        m_connectedLog.write("☎️🧑🦰 Client connected: true");
        return;
    }
    // Paced: a host short of descriptors refuses every try until it has one to spare.
    m_refusedLog.write("☎️🧑🦰 Client connected: false: " + result.reason);
}

void ServiceClient::Core::startRegistration(
    std::function<void(const platform::MachXPCService::Result&)> completionHandler)
{
    std::uint64_t registration;
    {
        std::lock_guard lock(m_mutex);
        if (m_released)
            return;
        if (m_state == State::linked) {
            NSLog("☎️🧑🦰 Client is already connected");
            return;
        }
        m_state = State::registering;
        registration = ++m_registration;
    }
    auto listener = platform::XPCListener::anonymousListener();
    listener->setDelegate(weak_from_this());
    listener->resume();
    {
        // An earlier listener is released without being invalidated.
        std::lock_guard lock(m_mutex);
        m_currentListener = listener;
    }

    std::weak_ptr<Core> weakSelf = weak_from_this();
    platform::MachXPCService::registerListener(listener, identifier, hostName,
        [weakSelf, registration, completionHandler = std::move(completionHandler)](
            const platform::MachXPCService::Result& answer) {
            if (auto self = weakSelf.lock())
                self->registrationAnswered(registration, answer, completionHandler);
        });
}

void ServiceClient::Core::registrationAnswered(std::uint64_t registration, platform::MachXPCService::Result result,
    const std::function<void(const platform::MachXPCService::Result&)>& completionHandler)
{
    std::lock_guard telling(m_telling);
    // A client released before the answer reaches it stays silent.
    if (isReleased())
        return;
    logRegistration(result);
    bool current = false;
    bool linked = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_released)
            return;
        // An earlier start's answer speaks for a listener since let go.
        current = registration == m_registration;
        if (current) {
            switch (m_state) {
            case State::registering:
            case State::idle:
                m_state = result.taken() ? State::linked : State::idle;
                break;
            case State::linked:
                // Given the link back before the answer came: linked all the same.
                break;
            case State::replaced:
            case State::ended:
                // The host's connection ended before its answer got here (the host went away at once, or
                // a newer registration took the link): the answer connects nothing, or the client would
                // stay connected to no one. Decided under the lock that the end takes too.
                if (result.taken())
                    m_answeredLateLog.write("☎️🧑🦰 The link ended before its registration was answered");
                break;
            }
            linked = m_state == State::linked;
        }
    }
    if (!linked && result.taken())
        result = { platform::MachXPCService::Result::Kind::failed, "the link ended before it was answered" };
    if (current)
        tellLocked(linked);
    // After the connection handler.
    if (completionHandler)
        runOnMain([completionHandler, result](Core&) { completionHandler(result); });
}

bool ServiceClient::Core::shouldAcceptNewConnection(
    platform::XPCListener& listener, std::shared_ptr<platform::XPCConnection> connection)
{
    // The host no longer keeps the client to give it the link back: a connection its host ended before
    // it started, saying so. Heard with or without a delegate.
    if (connection->peerEndReason() == std::string(unplacedEndReason))
        return acceptUnplaced(listener);
    auto model = delegate();
    if (!model) {
        // Paced: the host may connect again and again.
        if (!isReleased())
            m_noDelegateLog.write("☎️🧑🦰 Error: delegate is nil, no connection will be made");
        return false;
    }
    // Only a connection that gives a replaced client the link back changes what is told: only then is
    // the telling lock taken, so that a connectionHandler that waits for its link (the host's first
    // call, on this very connection) does not hold it back.
    std::unique_lock telling(m_telling, std::defer_lock);
    bool tookBack = false;
    for (bool decided = false; !decided;) {
        {
            std::lock_guard lock(m_mutex);
            // The host may connect while the client is being invalidated: refused, the listener ends it.
            if (m_released || m_state == State::ended)
                return false;
            // A replaced client's listener hears from the host again: the client that replaced it went.
            tookBack = m_state == State::replaced;
            decided = !tookBack || telling.owns_lock();
            if (decided) {
                m_connection = connection; // an earlier one goes on until it ends or the client is invalidated
                std::erase_if(m_accepted, [](const auto& accepted) { return accepted.expired(); });
                m_accepted.push_back(connection);
                if (tookBack)
                    m_state = State::linked;
            }
        }
        // Replaced: taken again with the telling lock first, and the state looked at anew.
        if (!decided)
            telling.lock();
    }
    std::weak_ptr<Core> weakSelf = weak_from_this();
    std::weak_ptr<platform::XPCConnection> weakConnection = connection;
    connection->setInterruptionHandler([weakSelf, weakConnection] {
        if (auto self = weakSelf.lock())
            self->connectionEnded(weakConnection.lock(), true);
    });
    connection->setInvalidationHandler([weakSelf, weakConnection] {
        if (auto self = weakSelf.lock())
            self->connectionEnded(weakConnection.lock(), false);
    });
    connection->setExportedInterface(MUVRemoteModelInterface());
    connection->setExportedObject(std::make_shared<MUVRemoteModelExportedObject>(std::move(model)));
    connection->resume();
    m_resumedLog.write("☎️🧑🦰 Client connection resumed");
    if (tookBack) {
        m_tookBackLog.write("☎️🧑🦰 Client " + identifier + " took the link back on " + hostName);
        tellLocked(true);
    }
    return true;
}

bool ServiceClient::Core::acceptUnplaced(platform::XPCListener& listener)
{
    Ending ending;
    {
        std::lock_guard telling(m_telling);
        {
            std::lock_guard lock(m_mutex);
            // Only of the latest registration, and only while it counts: told before its link's end got
            // here (that end is then of no more account), or while the client waits, replaced.
            if (m_released || m_state == State::ended || m_state == State::idle
                || &listener != m_currentListener.get())
                return false;
            m_connection.reset();
            ending = endLocked();
        }
        m_unplacedLog.write("☎️🧑🦰 Client " + identifier + " is no longer kept to take the link back on " + hostName
            + "; registers again");
        tellLocked(false, &Core::unplacedHandler);
    }
    endAll(std::move(ending));
    return false;
}

void ServiceClient::Core::connectionEnded(const std::shared_ptr<platform::XPCConnection>& connection, bool interrupted)
{
    const auto reason = connection ? connection->peerEndReason() : std::nullopt;
    Ending ending;
    {
        std::lock_guard telling(m_telling);
        End end = End::broke;
        {
            // A connection that a newer one replaced no longer speaks for the client.
            std::lock_guard lock(m_mutex);
            std::erase_if(m_accepted, [&](const auto& accepted) {
                auto held = accepted.lock();
                return !held || held == connection;
            });
            if (m_released || !connection || connection != m_connection)
                return;
            if (interrupted)
                end = End::interrupted;
            // The owner's invalidate() ends the client, whatever the host said meanwhile.
            else if (m_state != State::ended && reason == std::string(replacedEndReason))
                end = End::replaced;
            else if (m_state != State::ended && reason == std::string(unplacedEndReason))
                end = End::unplaced;
            // With the state, so that a registration answer still on its way cannot undo it. A replaced
            // client keeps its listener for the link to come back to.
            if (end == End::broke || end == End::unplaced)
                ending = endLocked();
            else
                m_state = end == End::replaced ? State::replaced : State::idle;
        }
        if (end == End::replaced)
            m_replacedLog.write(
                "☎️🧑🦰 Client " + identifier + " was replaced on " + hostName + " by a newer registration");
        if (end == End::unplaced)
            m_unplacedLog.write("☎️🧑🦰 Client " + identifier + " is no longer kept to take the link back on "
                + hostName + "; registers again");
        switch (end) {
        case End::interrupted:
            tellLocked(false, &Core::interruptionHandler);
            break;
        case End::broke:
            tellLocked(false, &Core::invalidationHandler);
            break;
        case End::replaced:
            tellLocked(false, &Core::replacementHandler);
            break;
        case End::unplaced:
            tellLocked(false, &Core::unplacedHandler);
            break;
        }
    }
    endAll(std::move(ending));
}

void ServiceClient::Core::tellLocked(bool connected, platform::Guarded<Handler> Core::*then)
{
    m_handlerCalls.run([&] {
        if (auto handler = connectionHandler.get())
            handler(connected);
    });
    if (!then)
        return;
    runOnMain([then](Core& self) {
        auto handler = (self.*then).get();
        // Told it is no longer kept, a client that watches only for broken links hears of one.
        if (!handler && then == &Core::unplacedHandler)
            handler = self.invalidationHandler.get();
        if (handler)
            handler();
    });
}

void ServiceClient::Core::runOnMain(std::function<void(Core&)> task)
{
    // Held weakly: a client released meanwhile runs nothing.
    std::weak_ptr<Core> weakSelf = weak_from_this();
    platform::DispatchQueue::main()->async([weakSelf, task = std::move(task)] {
        if (auto self = weakSelf.lock())
            self->m_handlerCalls.run([&] { task(*self); });
    });
}

void ServiceClient::Core::invalidate()
{
    Ending ending;
    {
        std::lock_guard lock(m_mutex);
        ending = endLocked();
    }
    endAll(std::move(ending));
}

} // namespace MUVXPC
