/*
 * Wraps one child process whose standard output and standard error go to two pipes made in the
 * constructor. run launches it, drains both pipes, waits for the exit and joins the two texts.
 * cancel and terminationStatus act on whichever process is current, the constructed one or one set
 * through setProcess.
 */
#include "QRVKUtils/Definitions/ProcessHandler.hpp"

#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Foundation/TextOperations.hpp"

namespace QRVKUtils {

namespace {

    void appendText(std::string& result, const platform::Data& bytes)
    {
        // Bytes that are not valid UTF-8 are dropped whole, with no line feed, rather than decoded
        // in part.
        if (!platform::isValidUTF8(bytes))
            return;
        result.append(bytes.begin(), bytes.end());
        result += '\n';
    }

} // namespace

ProcessHandler::ProcessHandler(const platform::Url& url, std::vector<std::string> args, platform::QoSClass qos)
    : m_process(std::make_shared<platform::Process>())
    , m_outputPipe(std::make_shared<platform::Pipe>())
    , m_errorPipe(std::make_shared<platform::Pipe>())
    , m_qos(qos)
{
    m_process->setExecutableURL(url);
    m_process->setArguments(std::move(args));
    m_process->setQualityOfService(processQualityOfService(qos));
    m_process->setStandardOutput(m_outputPipe);
    m_process->setStandardError(m_errorPipe);
}

platform::Process::QualityOfService ProcessHandler::processQualityOfService(platform::QoSClass qos)
{
    using platform::QoSClass;
    using QualityOfService = platform::Process::QualityOfService;
    switch (qos) {
    case QoSClass::background:
        return QualityOfService::background;
    case QoSClass::utility:
        return QualityOfService::utility;
    case QoSClass::userInitiated:
        return QualityOfService::userInitiated;
    case QoSClass::userInteractive:
        return QualityOfService::userInteractive;
    // Any class not listed above gets the process's default priority.
    default:
        return QualityOfService::default_;
    }
}

std::string ProcessHandler::run()
{
    // A reference of its own keeps this process alive until run returns, even if m_process is
    // replaced meanwhile.
    auto process = m_process;
    std::string result;
    process->run();
    // Both streams are drained at once: a tool that fills one pipe while the other is read would
    // otherwise stall for ever. The process's own pipes are read, so a replaced process is read too.
    auto [output, error] = platform::Pipe::readToEnd(process->standardOutput().get(), process->standardError().get());
    // Waited for after the reads, so the exit status is set by the time run returns.
    process->waitUntilExit();
    appendText(result, output);
    appendText(result, error);
    return result;
}

void ProcessHandler::cancel()
{
    // A tool that has already ended, or was never launched, is only logged.
    if (m_process->isRunning()) {
        m_process->terminate();
        return;
    }
    Log::error("Process isn't running");
}

std::optional<int> ProcessHandler::terminationStatus() const
{
    return m_process->terminationStatus();
}

} // namespace QRVKUtils
