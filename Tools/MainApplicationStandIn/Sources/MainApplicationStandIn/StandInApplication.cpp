#include "MainApplicationStandIn/StandInApplication.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/MachXPCService.hpp"

#include <sys/stat.h>

#include <utility>

namespace MainApplicationStandIn {

namespace {

    StandInConfiguration configuration(const StandInOptions& options)
    {
        StandInConfiguration configuration;
        configuration.duration = options.duration;
        configuration.frameDuration = options.frameDuration;
        configuration.regionCount = options.regionCount;
        configuration.sequenceStart = options.sequenceStart;
        configuration.fixturesFolder = options.resolvedFixturesFolder();
        configuration.outputFolder = options.outputFolder;
        configuration.logSyncCalls = options.verbose;
        return configuration;
    }

    platform::PacedLog::Writer writingInto(DeferredLog& log)
    {
        return [log = log.shared_from_this()](const std::string& line) { log->write(platform::LogType::info, line); };
    }

} // namespace

std::shared_ptr<StandInApplication> StandInApplication::make(const StandInOptions& options, double retrySeconds)
{
    return std::shared_ptr<StandInApplication>(new StandInApplication(options, retrySeconds));
}

StandInApplication::StandInApplication(const StandInOptions& options, double retrySeconds)
    : m_options(options)
    , m_model(std::make_shared<StandInModel>(configuration(options)))
    , m_client(MUVXPC::ServiceClient::make(options.identifier, options.hostName, m_model))
    , m_registeredLog(writingInto(m_model->log()))
    , m_linkEndedLog(writingInto(m_model->log()))
    , m_replacedLog(writingInto(m_model->log()))
    , m_unplacedLog(writingInto(m_model->log()))
    , m_tookBackLog(writingInto(m_model->log()))
    , m_hostWentLog(writingInto(m_model->log()))
    , m_retrySeconds(retrySeconds)
{
    if (options.recordFile) {
        m_recordFile = std::make_unique<CallRecordFile>(*options.recordFile, writingInto(m_model->log()));
        m_recordToken = m_model->record().addObserver(
            [file = m_recordFile.get()](const RecordedCall& call) { file->write(call); });
    }
}

StandInApplication::~StandInApplication()
{
    stop();
    if (m_recordToken)
        m_model->record().removeObserver(m_recordToken);
}

void StandInApplication::replaced()
{
    if (!m_running)
        return;
    m_replacedOnHost = hostSocketIdentity();
    m_replacedLog.write("Replaced by another main application on " + m_options.hostName + "; waiting for it to go");
    // The host that would give the link back may go first: then this registers with the next.
    watchForHost();
}

void StandInApplication::unplaced()
{
    if (!m_running)
        return;
    m_replacedOnHost.reset();
    m_unplacedLog.write("No longer kept to take the link to " + m_options.hostName + " back; registering again");
    registerWithHost();
}

void StandInApplication::tookLinkBack()
{
    // Told connected after it was told replaced: given the link back, not registered.
    if (!m_running || !m_replacedOnHost || !m_client->isConnected())
        return;
    m_replacedOnHost.reset();
    stopWatchingForHost();
    m_tookBackLog.write(
        "Took the link to " + m_options.hostName + " back from the main application that replaced this one");
}

std::optional<StandInApplication::SocketIdentity> StandInApplication::hostSocketIdentity() const
{
    try {
        struct stat status { };
        if (::stat(platform::MachXPCHost::socketPath(m_options.hostName).c_str(), &status) != 0)
            return std::nullopt;
        return SocketIdentity { status.st_dev, status.st_ino,
            std::int64_t(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec };
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

void StandInApplication::start()
{
    if (m_running)
        return;
    m_running = true;
    m_stopped = false;
    std::weak_ptr<StandInApplication> weak = weak_from_this();
    auto linkEnded = [weak] {
        if (auto self = weak.lock()) {
            self->m_linkEndedLog.write("The link to the panel ended");
            // Whatever link this one waited to be given back, the host has let it go (it was told so):
            // it registers again.
            self->m_replacedOnHost.reset();
            self->scheduleRegistration();
        }
    };
    m_client->setInterruptionHandler(linkEnded);
    m_client->setInvalidationHandler(linkEnded);
    // Another main application registered after this one: the panel follows it. Registering again
    // would only make the two take the link from each other in turn; the host gives it back instead.
    m_client->setReplacementHandler([weak] {
        if (auto self = weak.lock())
            self->replaced();
    });
    // The host no longer keeps this one to give the link back (others held it longer, or the panel
    // closed): it registers again.
    m_client->setUnplacedHandler([weak] {
        if (auto self = weak.lock())
            self->unplaced();
    });
    // Told on the link's thread: the application's state is the main thread's.
    m_client->setConnectionHandler([weak](bool connected) {
        if (connected)
            platform::DispatchQueue::main()->async([weak] {
                if (auto self = weak.lock())
                    self->tookLinkBack();
            });
    });
    m_model->timeline().movePlayheadTo(m_options.playhead);
    if (m_options.play)
        m_model->timeline().playAt(m_model->timeline().playheadTime());
    registerWithHost();
}

void StandInApplication::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_running = false;
    stopWatchingForHost();
    m_client->setConnectionHandler(nullptr);
    m_client->setInterruptionHandler(nullptr);
    m_client->setInvalidationHandler(nullptr);
    m_client->setReplacementHandler(nullptr);
    m_client->setUnplacedHandler(nullptr);
    m_client->invalidate();
    m_model->removeTemporaryFiles();
    for (auto* paced :
        { &m_registeredLog, &m_linkEndedLog, &m_replacedLog, &m_unplacedLog, &m_tookBackLog, &m_hostWentLog })
        paced->flush();
    // The link may hold the model after the program ends: what it logged goes out now.
    m_model->log().flush();
}

void StandInApplication::registerWithHost()
{
    // Replaced, it waits for the host to give the link back: registering would take it from the other.
    if (!m_running || m_client->isReplaced() || m_client->isConnected())
        return;
    // Until the panel publishes its host there is nothing to register with: wait for it quietly
    // rather than report a failed registration twice a second.
    if (!hostIsPublished())
        return waitForHost();
    // Not watched while a registration is under way: the folder's changes would start another.
    stopWatchingForHost();
    ++m_registrationRound;
    std::weak_ptr<StandInApplication> weak = weak_from_this();
    m_client->start([weak](const platform::MachXPCService::Result& result) {
        auto self = weak.lock();
        if (!self || !self->m_running)
            return;
        // A socket that refuses connections was left by a panel that died: as good as none.
        if (result.kind == platform::MachXPCService::Result::Kind::noHost)
            return self->waitForHost();
        self->m_waitingForHost = false;
        if (result.taken())
            self->m_registeredLog.write(
                "Registered with " + self->m_options.hostName + " as " + self->m_options.identifier);
        else
            self->scheduleRegistration(); // refused (the panel could not connect back, say): again
    });
}

void StandInApplication::waitForHost()
{
    if (!m_waitingForHost)
        m_model->log().write(platform::LogType::info, "Waiting for the panel's host " + m_options.hostName);
    m_waitingForHost = true;
    watchForHost();
    scheduleRegistration();
}

bool StandInApplication::hostIsPublished() const
{
    try {
        std::error_code error;
        return std::filesystem::exists(platform::MachXPCHost::socketPath(m_options.hostName), error);
    } catch (const platform::Error&) {
        // The registration names what is wrong with the runtime folder.
        return true;
    }
}

void StandInApplication::scheduleRegistration()
{
    if (!m_running)
        return;
    const auto round = ++m_registrationRound;
    std::weak_ptr<StandInApplication> weak = weak_from_this();
    platform::DispatchQueue::main()->asyncAfter(platform::DispatchTime::now() + m_retrySeconds, [weak, round] {
        if (auto self = weak.lock(); self && round == self->m_registrationRound)
            self->registerWithHost();
    });
}

// The panel publishing its host puts the host's socket into the runtime folder: the stand-in registers
// then rather than at its next timed try, which the run command's start would otherwise wait for.
void StandInApplication::watchForHost()
{
    if (m_hostFolderWatch)
        return;
    try {
        const auto folder = platform::MachXPCHost::socketPath(m_options.hostName).parent_path();
        m_hostFolderWatch = platform::DirectoryWatchSource::make(
            folder.string(), platform::DirectoryWatchSource::writeEvent, platform::DispatchQueue::main());
    } catch (const platform::Error&) {
        return; // no folder to watch: the timed tries go on
    }
    if (!m_hostFolderWatch)
        return;
    std::weak_ptr<StandInApplication> weak = weak_from_this();
    m_hostFolderWatch->setEventHandler([weak] {
        auto self = weak.lock();
        if (!self || !self->m_hostFolderWatch)
            return;
        if (self->m_client->isReplaced()) {
            // Waiting for the link to come back: only a host that went matters. Its listener, which
            // that host held, is let go.
            if (self->hostSocketIdentity() == self->m_replacedOnHost)
                return;
            self->m_client->invalidate();
            self->m_replacedOnHost.reset();
            self->m_hostWentLog.write(
                "The host " + self->m_options.hostName + " that gave the link to another main application went");
        }
        if (self->hostIsPublished())
            self->registerWithHost();
        else
            self->scheduleRegistration();
    });
    m_hostFolderWatch->resume();
}

void StandInApplication::stopWatchingForHost()
{
    if (auto watch = std::exchange(m_hostFolderWatch, nullptr))
        watch->cancel();
}

} // namespace MainApplicationStandIn
