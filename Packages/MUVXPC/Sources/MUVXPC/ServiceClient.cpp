#include "MUVXPC/ServiceClient.hpp"
#include "MUVXPC/MUVRemoteTransport.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Log/OSLog.hpp"

namespace MUVXPC {

using platform::NSLog;

namespace {
    void writeClientLine(const std::string& line)
    {
        NSLog(line);
    }
} // namespace

std::shared_ptr<ServiceClient> ServiceClient::make(
    std::string identifier, std::string hostName, std::shared_ptr<MUVRemoteModel> delegate)
{
    return std::shared_ptr<ServiceClient>(
        new ServiceClient(std::move(identifier), std::move(hostName), std::move(delegate)));
}

ServiceClient::ServiceClient(std::string identifier, std::string hostName, std::shared_ptr<MUVRemoteModel> delegate)
    : m_hostName(std::move(hostName))
    , m_identifier(std::move(identifier))
    , m_resumedLog(writeClientLine)
    , m_tookBackLog(writeClientLine)
    , m_replacedLog(writeClientLine)
    , m_refusedLog(writeClientLine)
    , m_delegate(std::move(delegate))
{
}

ServiceClient::~ServiceClient()
{
    NSLog("* { ServiceClient " + m_identifier + " }");
    std::vector<std::shared_ptr<platform::XPCConnection>> connections;
    {
        std::lock_guard lock(m_mutex);
        m_delegate.reset();
        m_connection.reset();
        connections = takeAcceptedLocked();
    }
    m_interruptionHandler.set(nullptr);
    m_invalidationHandler.set(nullptr);
    m_replacementHandler.set(nullptr);
    // A resumed connection lives until it ends: released with its client, it would go on serving the
    // host with nobody to own it. Its handlers hold the client weakly, so they find nothing to run.
    for (auto& connection : connections)
        connection->invalidate();
}

std::vector<std::shared_ptr<platform::XPCConnection>> ServiceClient::takeAcceptedLocked()
{
    std::vector<std::shared_ptr<platform::XPCConnection>> connections;
    for (auto& accepted : m_accepted) {
        if (auto connection = accepted.lock())
            connections.push_back(std::move(connection));
    }
    m_accepted.clear();
    return connections;
}

std::shared_ptr<MUVRemoteModel> ServiceClient::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate;
}

void ServiceClient::setDelegate(std::shared_ptr<MUVRemoteModel> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

bool ServiceClient::isConnected() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::linked;
}

ServiceClient::Handler ServiceClient::interruptionHandler() const
{
    return m_interruptionHandler.get();
}

void ServiceClient::setInterruptionHandler(Handler handler)
{
    m_interruptionHandler.set(std::move(handler));
}

ServiceClient::Handler ServiceClient::invalidationHandler() const
{
    return m_invalidationHandler.get();
}

void ServiceClient::setInvalidationHandler(Handler handler)
{
    m_invalidationHandler.set(std::move(handler));
}

ServiceClient::Handler ServiceClient::replacementHandler() const
{
    return m_replacementHandler.get();
}

void ServiceClient::setReplacementHandler(Handler handler)
{
    m_replacementHandler.set(std::move(handler));
}

ServiceClient::ConnectionHandler ServiceClient::connectionHandler() const
{
    return m_connectionHandler.get();
}

void ServiceClient::setConnectionHandler(ConnectionHandler handler)
{
    m_connectionHandler.set(std::move(handler));
}

std::shared_ptr<platform::XPCListener> ServiceClient::currentListener() const
{
    std::lock_guard lock(m_mutex);
    return m_currentListener;
}

void ServiceClient::setCurrentListener(std::shared_ptr<platform::XPCListener> listener)
{
    std::lock_guard lock(m_mutex);
    m_currentListener = std::move(listener);
}

void ServiceClient::logRegistration(const platform::MachXPCService::Result& result)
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
            NSLog("☎️🧑🦰 No host " + m_hostName + " yet (" + result.reason + "); waiting for it");
        return;
    }
    if (result.taken()) {
        NSLog("☎️🧑🦰 Client connected: true");
        return;
    }
    // Paced: a host short of descriptors refuses every try until it has one to spare.
    m_refusedLog.write("☎️🧑🦰 Client connected: false: " + result.reason);
}

void ServiceClient::start(std::function<void(bool taken)> completionHandler)
{
    startRegistration(completionHandler
            ? [completionHandler = std::move(completionHandler)](
                  const platform::MachXPCService::Result& result) { completionHandler(result.taken()); }
            : std::function<void(const platform::MachXPCService::Result&)>());
}

void ServiceClient::start(std::function<void(const platform::MachXPCService::Result&)> completionHandler)
{
    startRegistration(std::move(completionHandler));
}

void ServiceClient::startRegistration(std::function<void(const platform::MachXPCService::Result&)> completionHandler)
{
    std::uint64_t registration;
    {
        std::lock_guard lock(m_mutex);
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
    setCurrentListener(listener); // an earlier listener is released without being invalidated

    std::weak_ptr<ServiceClient> weakSelf = shared_from_this();
    platform::MachXPCService::registerListener(listener, m_identifier, m_hostName,
        [weakSelf, registration, completionHandler = std::move(completionHandler)](
            const platform::MachXPCService::Result& answer) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            self->logRegistration(answer);
            auto result = answer;
            const bool linked = self->registrationAnswered(registration, answer.taken());
            if (!linked && result.taken())
                result = { platform::MachXPCService::Result::Kind::failed, "the link ended before it was answered" };
            // After the connection handler; a client released before the answer reaches it stays silent.
            if (completionHandler)
                self->runOnMain([completionHandler, result](ServiceClient&) { completionHandler(result); });
        });
}

bool ServiceClient::registrationAnswered(std::uint64_t registration, bool taken)
{
    bool linked = false;
    {
        std::lock_guard lock(m_mutex);
        // An earlier start's answer speaks for a listener since let go.
        if (registration != m_registration)
            return false;
        switch (m_state) {
        case State::registering:
        case State::idle:
            m_state = taken ? State::linked : State::idle;
            break;
        case State::linked:
            // Given the link back before the answer came: linked all the same.
            break;
        case State::replaced:
        case State::ended:
            // The host's connection ended before its answer got here (the host went away at once, or
            // a newer registration took the link): the answer connects nothing, or the client would
            // stay connected to no one. Decided under the lock that the end takes too.
            if (taken)
                NSLog("☎️🧑🦰 The link ended before its registration was answered");
            break;
        }
        linked = m_state == State::linked;
    }
    tellOnMain(linked);
    return linked;
}

bool ServiceClient::shouldAcceptNewConnection(
    platform::XPCListener&, std::shared_ptr<platform::XPCConnection> connection)
{
    auto model = delegate();
    if (!model) {
        NSLog("☎️🧑🦰 Error: delegate is nil, no connection will be made");
        return false;
    }
    bool tookBack = false;
    {
        std::lock_guard lock(m_mutex);
        // The host may connect while the client is being invalidated: refused, the listener ends it.
        if (m_state == State::ended)
            return false;
        m_connection = connection; // an earlier one goes on until it ends or the client is invalidated
        std::erase_if(m_accepted, [](const auto& accepted) { return accepted.expired(); });
        m_accepted.push_back(connection);
        // A replaced client's listener hears from the host again: the client that replaced it went.
        tookBack = m_state == State::replaced;
        if (tookBack)
            m_state = State::linked;
    }
    std::weak_ptr<ServiceClient> weakSelf = shared_from_this();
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
        m_tookBackLog.write("☎️🧑🦰 Client " + m_identifier + " took the link back on " + m_hostName);
        tellOnMain(true);
    }
    return true;
}

void ServiceClient::connectionEnded(const std::shared_ptr<platform::XPCConnection>& connection, bool interrupted)
{
    const bool replaced = !interrupted && connection && connection->peerEndReason() == std::string(replacedEndReason);
    {
        // A connection that a newer one replaced no longer speaks for the client.
        std::lock_guard lock(m_mutex);
        std::erase_if(m_accepted, [&](const auto& accepted) {
            auto held = accepted.lock();
            return !held || held == connection;
        });
        if (!connection || connection != m_connection)
            return;
        // With the state, so that a registration answer still on its way cannot undo it. A replaced
        // client keeps its listener for the link to come back to.
        m_state = replaced ? State::replaced : (interrupted ? State::idle : State::ended);
    }
    if (!interrupted && !replaced)
        invalidate();
    if (replaced)
        m_replacedLog.write(
            "☎️🧑🦰 Client " + m_identifier + " was replaced on " + m_hostName + " by a newer registration");
    tellOnMain(false,
        interrupted ? &ServiceClient::m_interruptionHandler
                    : (replaced ? &ServiceClient::m_replacementHandler : &ServiceClient::m_invalidationHandler));
}

void ServiceClient::tellOnMain(bool connected, platform::Guarded<Handler> ServiceClient::*then)
{
    runOnMain([connected, then](ServiceClient& self) {
        if (auto handler = self.m_connectionHandler.get())
            handler(connected);
        if (then) {
            if (auto handler = (self.*then).get())
                handler();
        }
    });
}

void ServiceClient::runOnMain(std::function<void(ServiceClient&)> task)
{
    // Held weakly: a client released meanwhile runs nothing.
    std::weak_ptr<ServiceClient> weakSelf = weak_from_this();
    platform::DispatchQueue::main()->async([weakSelf, task = std::move(task)] {
        if (auto self = weakSelf.lock())
            task(*self);
    });
}

void ServiceClient::invalidate()
{
    std::vector<std::shared_ptr<platform::XPCConnection>> connections;
    std::shared_ptr<platform::XPCListener> listener;
    {
        std::lock_guard lock(m_mutex);
        m_state = State::ended;
        connections = takeAcceptedLocked();
        listener = std::move(m_currentListener);
    }
    for (auto& connection : connections)
        connection->invalidate();
    if (listener) {
        listener->setDelegate({});
        listener->invalidate();
    }
}

} // namespace MUVXPC
