#include "MainApplicationStandIn/StandInApplication.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/XPC/MachXPCHost.hpp"

#include <cerrno>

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

} // namespace

std::shared_ptr<StandInApplication> StandInApplication::make(const StandInOptions& options)
{
    return std::shared_ptr<StandInApplication>(new StandInApplication(options));
}

StandInApplication::StandInApplication(const StandInOptions& options)
    : m_options(options)
    , m_model(std::make_shared<StandInModel>(configuration(options)))
    , m_client(MUVXPC::ServiceClient::make(options.identifier, options.hostName, m_model))
{
    if (options.recordFile) {
        m_recordStream.open(*options.recordFile, std::ios::app);
        if (!m_recordStream)
            throw platform::Error::posix(errno ? errno : EIO, options.recordFile->string());
        m_recordToken = m_model->record().addObserver([this](const RecordedCall& call) {
            std::lock_guard lock(m_recordMutex);
            m_recordStream << call.jsonLine() << '\n' << std::flush;
        });
    }
}

StandInApplication::~StandInApplication()
{
    if (m_recordToken)
        m_model->record().removeObserver(m_recordToken);
    m_client->setConnectionHandler(nullptr);
    m_client->setInterruptionHandler(nullptr);
    m_client->setInvalidationHandler(nullptr);
    m_client->setReplacementHandler(nullptr);
    m_client->invalidate();
}

void StandInApplication::start()
{
    if (m_running)
        return;
    m_running = true;
    std::weak_ptr<StandInApplication> weak = weak_from_this();
    auto linkEnded = [weak] {
        if (auto self = weak.lock()) {
            self->m_model->log().write(platform::LogType::info, "The link to the panel ended");
            self->scheduleRegistration();
        }
    };
    m_client->setInterruptionHandler(linkEnded);
    m_client->setInvalidationHandler(linkEnded);
    // Another main application registered after this one: the panel follows it. Taking the link back
    // would only make the two take it from each other in turn.
    m_client->setReplacementHandler([weak] {
        if (auto self = weak.lock()) {
            self->m_wasReplaced = true;
            self->m_model->log().write(platform::LogType::info,
                "Replaced by another main application on " + self->m_options.hostName + "; not registering again");
        }
    });
    m_model->timeline().movePlayheadTo(m_options.playhead);
    if (m_options.play)
        m_model->timeline().playAt(m_model->timeline().playheadTime());
    registerWithHost();
}

void StandInApplication::stop()
{
    m_running = false;
    m_client->setInterruptionHandler(nullptr);
    m_client->setInvalidationHandler(nullptr);
    m_client->setReplacementHandler(nullptr);
    m_client->invalidate();
    m_model->removeTemporaryFiles();
    // The link may hold the model after the program ends: what it logged goes out now.
    m_model->log().flush();
}

void StandInApplication::registerWithHost()
{
    if (!m_running || m_wasReplaced || m_client->isConnected())
        return;
    // Until the panel publishes its host there is nothing to register with: wait for it quietly
    // rather than report a failed registration twice a second.
    if (!hostIsPublished()) {
        if (!m_waitingForHost)
            m_model->log().write(platform::LogType::info, "Waiting for the panel's host " + m_options.hostName);
        m_waitingForHost = true;
        scheduleRegistration();
        return;
    }
    m_waitingForHost = false;
    std::weak_ptr<StandInApplication> weak = weak_from_this();
    m_client->start([weak](bool registered) {
        auto self = weak.lock();
        if (!self || !self->m_running)
            return;
        if (registered)
            self->m_model->log().write(platform::LogType::info,
                "Registered with " + self->m_options.hostName + " as " + self->m_options.identifier);
        else
            self->scheduleRegistration();
    });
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
    if (!m_running || m_registrationScheduled)
        return;
    m_registrationScheduled = true;
    std::weak_ptr<StandInApplication> weak = weak_from_this();
    platform::DispatchQueue::main()->asyncAfter(platform::DispatchTime::now() + retryInterval, [weak] {
        if (auto self = weak.lock()) {
            self->m_registrationScheduled = false;
            self->registerWithHost();
        }
    });
}

} // namespace MainApplicationStandIn
