#include "MUVXPC/ServiceHost.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/ProcessInfo.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/XPC/UniqueFd.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace MUVXPC {

using platform::NSLog;

namespace {
    void writeLine(const std::string& line)
    {
        NSLog(line);
    }
} // namespace

std::shared_ptr<platform::MachXPCHost> ServiceHost::NamedHostMaker::publish(
    const std::string& name, platform::MachXPCHost::ConnectionHandler handler)
{
    return platform::MachXPCHost::initWithName(name, std::move(handler));
}

std::shared_ptr<ServiceHost::NamedHostMaker> ServiceHost::NamedHostMaker::makeDefault()
{
    return std::make_shared<NamedHostMaker>();
}

ServiceHost::ServiceHost(std::string identifier)
    : m_identifier(std::move(identifier))
    , m_replacedLog(writeLine)
    , m_connectedLog(writeLine)
    , m_unreachableLog(writeLine)
    , m_unplacedLog(writeLine)
{
}

std::shared_ptr<ServiceHost> ServiceHost::make(std::string identifier)
{
    return std::shared_ptr<ServiceHost>(new ServiceHost(std::move(identifier)));
}

ServiceHost::~ServiceHost()
{
    NSLog("* { ☎️🗑 ServiceHost " + m_identifier + " }");
}

std::shared_ptr<MUVRemoteModelProxy> ServiceHost::remoteClientProxy() const
{
    std::lock_guard lock(m_mutex);
    return m_remoteClientProxy;
}

std::optional<std::string> ServiceHost::remoteClientIdentifier() const
{
    std::lock_guard lock(m_mutex);
    return m_remoteClientIdentifier;
}

bool ServiceHost::isConnected() const
{
    std::lock_guard lock(m_mutex);
    return m_isConnected;
}

std::shared_ptr<platform::MachXPCHost> ServiceHost::host() const
{
    std::lock_guard lock(m_mutex);
    return m_host;
}

std::shared_ptr<platform::XPCConnection> ServiceHost::connection() const
{
    std::lock_guard lock(m_mutex);
    return m_connection;
}

bool ServiceHost::isResumed() const
{
    std::lock_guard lock(m_mutex);
    return m_isResumed;
}

ServiceHost::Handler ServiceHost::connectionHandler() const
{
    return m_connectionHandler.get();
}

void ServiceHost::setConnectionHandler(Handler handler)
{
    m_connectionHandler.set(std::move(handler));
}

ServiceHost::Handler ServiceHost::interruptionHandler() const
{
    return m_interruptionHandler.get();
}

void ServiceHost::setInterruptionHandler(Handler handler)
{
    m_interruptionHandler.set(std::move(handler));
}

ServiceHost::Handler ServiceHost::invalidationHandler() const
{
    return m_invalidationHandler.get();
}

void ServiceHost::setInvalidationHandler(Handler handler)
{
    m_invalidationHandler.set(std::move(handler));
}

ServiceHost::OtherVersionHandler ServiceHost::otherVersionHandler() const
{
    return m_otherVersionHandler.get();
}

void ServiceHost::setOtherVersionHandler(OtherVersionHandler handler)
{
    m_otherVersionHandler.set(std::move(handler));
}

void ServiceHost::start()
{
    if (isConnected()) {
        NSLog("☎️ Host is already running");
        return;
    }
    if (!host()) {
        std::weak_ptr<ServiceHost> weakSelf = shared_from_this();
        std::shared_ptr<platform::MachXPCHost> named;
        try {
            named = NamedHostMaker::current()->publish(m_identifier,
                [weakSelf](const std::string& identifier, std::shared_ptr<platform::XPCEndpoint> endpoint) {
                    auto self = weakSelf.lock();
                    return self ? self->connectToClient(identifier, std::move(endpoint))
                                : platform::MachXPCHost::Answer::refused("the host is going away");
                });
        } catch (const platform::Error& error) {
            platform::ValueDictionary info {
                { platform::NSLocalizedDescriptionKey, "☎️ Unable to create new host named " + m_identifier },
                { platform::NSLocalizedFailureReasonErrorKey, error.localizedDescription() },
                { platform::NSUnderlyingErrorKey,
                    platform::ValueDictionary {
                        { "domain", error.domain() }, { "code", static_cast<long long>(error.code()) } } },
            };
            // The file the reason is about, kept apart from the reason.
            if (auto path = error.userInfo().find(platform::NSFilePathErrorKey); path != error.userInfo().end())
                info.emplace(platform::NSFilePathErrorKey, path->second);
            throw platform::Error("MUVXPC", 1, std::move(info));
        }
        // Set before the host is resumed, which is when it tells of refusals.
        named->setOtherVersionHandler([weakSelf](const std::string& identifier) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // The named host has logged the refusal with both versions; the panel only shows it.
            platform::DispatchQueue::main()->async([self, identifier] {
                if (auto handler = self->m_otherVersionHandler.get())
                    handler(identifier);
            });
        });
        NSLog("☎️ Created host with identifier " + m_identifier + " xpcHost " + named->debugDescription());
        std::lock_guard lock(m_mutex);
        m_host = std::move(named);
        m_isDisposing = false;
    }
    resume();
}

bool ServiceHost::isNameHeld(const platform::Error& startError)
{
    auto underlying = startError.userInfo().find(platform::NSUnderlyingErrorKey);
    if (underlying == startError.userInfo().end())
        return false;
    auto* code = underlying->second.find("code");
    return code && code->integerValue() == platform::MachXPCHost::nameHeldCode;
}

platform::MachXPCHost::Answer ServiceHost::connectToClient(
    const std::string& identifier, std::shared_ptr<platform::XPCEndpoint> endpoint)
{
    return connectTo({ identifier, std::move(endpoint) }, nullptr).answer;
}

std::size_t ServiceHost::descriptorsForALink()
{
    // The connection's socket pair, and an event loop's wake-up descriptor for each thread the
    // program's toolkit may start for the work a link brings (drawing what it shows: a pool of a
    // thread a processor this process may run on), with a few to spare.
    static const std::size_t count = [] {
        const auto processors = static_cast<std::size_t>(platform::ProcessInfo::processorsThisThreadMayUse());
        return 2 + std::max<std::size_t>(processors, 4) + 6;
    }();
    return count;
}

ServiceHost::Linking ServiceHost::connectTo(Client client, const std::shared_ptr<platform::XPCConnection>& endedLink)
{
    const bool takingBack = endedLink != nullptr;
    auto prepared = prepareConnection(client);
    Taken taken;
    {
        std::lock_guard lock(m_mutex);
        taken = takeLinkLocked(client, prepared, endedLink);
    }
    if (taken.outcome != Outcome::linked) {
        auto linking = refused(client, taken.outcome, prepared, taken);
        tellUnplaced(std::move(taken.unplaced));
        return linking;
    }
    // Told after the replaced link's end was sent: a client that gives way hears of it last.
    announceLink(client, taken, takingBack);
    tellUnplaced(std::move(taken.unplaced));
    return { Outcome::linked, platform::MachXPCHost::Answer::taken() };
}

ServiceHost::Prepared ServiceHost::prepareConnection(const Client& client)
{
    Prepared prepared;
    // What the link needs this process to make is found first: a process out of descriptors when the
    // link's work starts may not survive it (the toolkit ends the program when it cannot make an event
    // loop's wake-up), and a registration it cannot serve is better refused, its client registering
    // again.
    if (!platform::canMakeDescriptors(descriptorsForALink())) {
        prepared.hostShort = std::string("the host has no descriptor to spare for a link: ") + std::strerror(errno);
        return prepared;
    }
    prepared.connection = platform::XPCConnection::make(client.endpoint);
    if (auto why = prepared.connection->unreachableReason()) {
        prepared.hostShort = "the host could not make a link: " + *why;
        return prepared;
    }
    prepared.connection->setRemoteObjectInterface(MUVRemoteModelInterface());
    prepared.connection->setExportedInterface(MUVRemoteModelInterface());
    auto xpcProxy = prepared.connection->remoteObjectProxy();
    if (xpcProxy && xpcProxy->interface().protocolName() == MUVRemoteModelInterface()->protocolName())
        prepared.proxy = std::make_shared<MUVRemoteModelProxy>(std::move(xpcProxy));
    return prepared;
}

ServiceHost::Taken ServiceHost::takeLinkLocked(
    const Client& client, Prepared& prepared, const std::shared_ptr<platform::XPCConnection>& endedLink)
{
    const bool takingBack = endedLink != nullptr;
    Taken taken;
    if (m_isDisposing || (takingBack && m_connection != endedLink)) {
        // A registration that reaches a disposed host is not taken. A client taking the link back
        // finds it taken by a newer registration: it waits on as before, in its place.
        taken.outcome = Outcome::notTaken;
    } else if (prepared.hostShort) {
        taken.outcome = Outcome::hostShort;
    } else if ((taken.unreachable = prepared.connection->reachListener())) {
        // The new connection is handed to the client's listener (a send that never blocks) before
        // anything of the live link changes: one the listener cannot take (it is gone, or takes no
        // more) is refused with the live link untouched, and is neither the live client nor a
        // replaced one. Its client registers again.
        taken.outcome = Outcome::listenerUnreachable;
    }
    if (taken.outcome != Outcome::linked) {
        // A client taking the link back keeps its place while the link is another's, or while this
        // process cannot make it.
        if (takingBack && !m_isDisposing && taken.outcome != Outcome::listenerUnreachable) {
            if (auto unplaced = m_replaced.keep(client))
                taken.unplaced.push_back(std::move(*unplaced));
        }
        return taken;
    }
    const auto now = HoldClock::current()->now();
    auto& connection = prepared.connection;
    taken.replaced = std::exchange(m_connection, connection);
    taken.replacedIdentifier = m_remoteClientIdentifier;
    taken.replacedLive = taken.replaced && m_isConnected;
    m_remoteClientProxy = std::move(prepared.proxy);
    // The replaced client may take the link back once this one goes, if it still listens then; one
    // whose link had ended already is gone.
    if (taken.replacedLive && !takingBack && m_connectionEndpoint) {
        if (auto unplaced = m_replaced.keepLive(taken.replacedIdentifier.value_or("?"), m_connectionEndpoint, now)) {
            // The client replaced now gives way at once: the end of its link tells it, and nothing else.
            taken.replacedUnplaced = unplaced->endpoint == m_connectionEndpoint;
            if (!taken.replacedUnplaced)
                taken.unplaced.push_back(std::move(*unplaced));
        }
    }
    m_connectionEndpoint = client.endpoint;
    m_replaced.linked(client, takingBack, now);
    // Connected before resuming: once resumed, the connection may end at once on another thread, and
    // its end must not be undone here. Set with the connection, as a client taking the link back does
    // so on a queue other than the registrations'.
    m_isConnected = true;
    m_remoteClientIdentifier = client.identifier;
    // The callbacks name their connection, so that those of a connection that is not the live one
    // change nothing.
    std::weak_ptr<platform::XPCConnection> weakConnection = connection;
    auto self = shared_from_this();
    connection->setInterruptionHandler([self, weakConnection] { self->connectionEnded(weakConnection.lock(), true); });
    connection->setInvalidationHandler([self, weakConnection] { self->connectionEnded(weakConnection.lock(), false); });
    // Posted before the link starts, so that its end, which may come at once, is told after it.
    runOnMain(&ServiceHost::m_connectionHandler);
    // Its listener has it already: this only starts it (posting to the link's queues). Should it end at
    // once (its client went), it ends through its handlers, as a broken link does.
    connection->resume();
    return taken;
}

ServiceHost::Linking ServiceHost::refused(const Client& client, Outcome outcome, Prepared& prepared, const Taken& taken)
{
    // Never resumed: its peer, if the listener got it, sees it end at once.
    if (prepared.connection)
        prepared.connection->invalidate();
    if (outcome == Outcome::notTaken)
        return { outcome, platform::MachXPCHost::Answer::refused("the host is going away") };
    const auto why = taken.unreachable ? *taken.unreachable : prepared.hostShort.value_or("no reason given");
    // Paced: a peer can register again and again with a listener that takes nothing, or while this
    // process has no descriptor to spare. Said here only, where the client's name is known.
    m_unreachableLog.write(
        "☎️ Could not connect to client " + client.identifier + " on " + m_identifier + ": " + why);
    return { outcome, platform::MachXPCHost::Answer::refused(why) };
}

void ServiceHost::announceLink(const Client& client, const Taken& taken, bool takingBack)
{
    // The replaced peer is told, at its connection's end, that a newer registration took the link, so
    // that it neither goes on talking to no one nor takes the link back while the newer one runs; its
    // handlers name it, so they change nothing here.
    // Paced: any process of the user can register again and again.
    if (taken.replaced && !takingBack) {
        if (taken.replacedLive)
            m_replacedLog.write("☎️ Client " + client.identifier + " replaced client "
                + taken.replacedIdentifier.value_or("?") + " on " + m_identifier);
        if (taken.replacedUnplaced)
            m_unplacedLog.write("☎️ Client " + taken.replacedIdentifier.value_or("?")
                + " lost its place to take the link back on " + m_identifier + "; told to register again");
        // Its handlers would change nothing (they name it), and would hold this host until it ends.
        taken.replaced->setInterruptionHandler(nullptr);
        taken.replaced->setInvalidationHandler(nullptr);
        taken.replaced->invalidate(taken.replacedUnplaced ? unplacedEndReason : replacedEndReason);
    }
    m_connectedLog.write("☎️ Client " + client.identifier
        + (takingBack ? " took the link back on " : " connected to ") + m_identifier);
}

void ServiceHost::tellUnplaced(std::vector<Client> clients, bool hostEnds)
{
    for (auto& client : clients) {
        // A connection handed to its listener already ended, with the reason: its client registers
        // again rather than wait to be given the link back.
        bool told = false;
        if (platform::canMakeDescriptors(2)) {
            auto connection = platform::XPCConnection::make(client.endpoint);
            if (!connection->unreachableReason()) {
                connection->invalidate(unplacedEndReason);
                told = !connection->unreachableReason();
            }
        }
        // Paced: any process of the user can register again and again.
        m_unplacedLog.write("☎️ Client " + client.identifier
            + (hostEnds ? " waits no more to take the link back on " : " lost its place to take the link back on ")
            + m_identifier + (told ? "; told to register again" : "; its listener could not be told"));
    }
}

void ServiceHost::connectionEnded(const std::shared_ptr<platform::XPCConnection>& connection, bool interrupted)
{
    std::optional<Client> takingBack;
    {
        std::lock_guard lock(m_mutex);
        if (!connection || connection != m_connection)
            return;
        m_isConnected = false;
        // The live client went (an interrupted connection reconnects to it instead).
        if (!interrupted && !m_isDisposing)
            takingBack = m_replaced.takeLatest();
        // With the change, so that a link taken meanwhile on another thread is told after it.
        runOnMain(interrupted ? &ServiceHost::m_interruptionHandler : &ServiceHost::m_invalidationHandler);
    }
    giveLinkBack(std::move(takingBack), connection);
}

void ServiceHost::giveLinkBack(std::optional<Client> client, const std::shared_ptr<platform::XPCConnection>& endedLink)
{
    // One whose listener cannot be reached passes the link on to the next, until one takes it, a newer
    // registration did, or none is left.
    while (client) {
        switch (connectTo(std::move(*client), endedLink).outcome) {
        case Outcome::linked:
        case Outcome::notTaken:
            return;
        case Outcome::hostShort: {
            // Kept in its place; tried again once descriptors may have been given back.
            std::weak_ptr<ServiceHost> weakSelf = shared_from_this();
            platform::DispatchQueue::global()->asyncAfter(
                platform::DispatchTime::now() + takeBackRetryInterval, [weakSelf, endedLink] {
                    auto self = weakSelf.lock();
                    if (!self)
                        return;
                    std::optional<Client> next;
                    {
                        std::lock_guard lock(self->m_mutex);
                        if (self->m_isDisposing || self->m_connection != endedLink)
                            return;
                        next = self->m_replaced.takeLatest();
                    }
                    self->giveLinkBack(std::move(next), endedLink);
                });
            return;
        }
        case Outcome::listenerUnreachable:
            break;
        }
        std::lock_guard lock(m_mutex);
        if (m_isDisposing || m_connection != endedLink)
            return;
        client = m_replaced.takeLatest();
    }
}

void ServiceHost::runOnMain(platform::Guarded<Handler> ServiceHost::*handler)
{
    // Only posts: safe under m_mutex, which the task does not take. The handler is read when the task
    // runs, so that dispose() on the main thread silences it.
    platform::DispatchQueue::main()->async([self = shared_from_this(), handler] {
        if (auto current = ((*self).*handler).get())
            current();
    });
}

void ServiceHost::resume()
{
    std::shared_ptr<platform::MachXPCHost> named;
    {
        std::lock_guard lock(m_mutex);
        if (m_isResumed)
            return;
        m_isResumed = true;
        named = m_host;
    }
    NSLog("☎️ Resuming host: " + m_identifier);
    if (named)
        named->resume();
}

void ServiceHost::suspend()
{
    std::shared_ptr<platform::MachXPCHost> named;
    {
        std::lock_guard lock(m_mutex);
        if (!m_isResumed)
            return;
        m_isResumed = false;
        named = m_host;
    }
    NSLog("☎️ Suspending host: " + m_identifier);
    if (named)
        named->suspend();
}

void ServiceHost::invalidate()
{
    // The owner ends the link: no replaced client takes it back, and each is told so.
    std::vector<Client> kept;
    {
        std::lock_guard lock(m_mutex);
        kept = m_replaced.takeAll();
    }
    if (auto current = connection())
        current->invalidate();
    tellUnplaced(std::move(kept), true);
}

void ServiceHost::dispose()
{
    NSLog("☎️🗑 disposing host: " + m_identifier);
    // The named host goes first: its dispose waits for a registration being handled now, and no other
    // comes after it. Torn down before that, the connection such a registration makes would outlive
    // the disposal, keep this host alive through its callbacks and leave it reading connected.
    std::shared_ptr<platform::MachXPCHost> named;
    {
        std::lock_guard lock(m_mutex);
        m_isDisposing = true;
        // Reset, so that a host started again is resumed.
        m_isResumed = false;
        named = std::move(m_host);
    }
    if (named)
        named->dispose();
    std::shared_ptr<platform::XPCConnection> current;
    std::vector<Client> kept;
    {
        std::lock_guard lock(m_mutex);
        current = std::move(m_connection);
        m_connectionEndpoint.reset();
        kept = m_replaced.takeAll();
        m_replaced.forgetTold();
        m_remoteClientProxy.reset();
        m_isConnected = false;
    }
    // No registration comes after the named host's dispose: the kept clients are told the host ends
    // (the live one sees its link end), so that none waits for good.
    tellUnplaced(std::move(kept), true);
    m_replacedLog.flush();
    m_connectedLog.flush();
    m_unreachableLog.flush();
    m_unplacedLog.flush();
    m_connectionHandler.set(nullptr);
    m_interruptionHandler.set(nullptr);
    m_invalidationHandler.set(nullptr);
    m_otherVersionHandler.set(nullptr);
    if (current) {
        current->invalidate();
        current->setRemoteObjectInterface(nullptr);
        current->setExportedInterface(nullptr);
        current->setInterruptionHandler(nullptr);
        current->setInvalidationHandler(nullptr);
    }
}

} // namespace MUVXPC
