#include "QRVKUtils/Testing/TestCaseModel.hpp"

#include "Platform/Foundation/FileManager.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"
#include "QRVKUtils/Protocols/TypeDescribable.hpp"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace QRVKUtils {

namespace {

    constexpr const char* cancellationDomain = "QRVKUtils.Cancellation";

    platform::Error cancellationError()
    {
        return platform::Error::withDescription(cancellationDomain, 1, "The wait was cancelled");
    }

    // Sleeps on the steady clock; gives false when `stop` was requested first.
    bool pause(double seconds, const std::stop_token& stop)
    {
        std::mutex mutex;
        std::condition_variable_any wakeUp;
        std::unique_lock lock(mutex);
        auto duration = std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9));
        wakeUp.wait_for(lock, stop, duration, [] { return false; });
        return !stop.stop_requested();
    }

    // Non-finite or negative pauses would overflow the conversion to nanoseconds.
    double checkedSeconds(double seconds)
    {
        if (!std::isfinite(seconds) || seconds < 0)
            return 0;
        return std::min(seconds, 1e9);
    }

    bool isSameItem(const platform::Url& a, const platform::Url& b)
    {
        std::error_code error;
        return std::filesystem::equivalent(a.fileSystemPath(), b.fileSystemPath(), error) && !error;
    }

    void logEntry(Log::Level level, const char* function, const std::string& text,
        std::source_location location = std::source_location::current())
    {
        Log::write(level, location.file_name(), function, location.line(), { text });
    }

} // namespace

std::string TestCaseModel::typeName() const
{
    return QRVKUtils::typeName(*this);
}

platform::Url TestCaseModel::defaultURL() const
{
    return platform::FileManager::defaultManager().temporaryDirectory();
}

platform::Url TestCaseModel::createBin(const std::optional<std::string>& suite, const std::optional<platform::Url>& in)
{
    return makeBin(suite, in, nullptr);
}

platform::Url TestCaseModel::makeBin(
    const std::optional<std::string>& suite, const std::optional<platform::Url>& in, bool* made)
{
    // Entries name the operation as callers know it, whichever path led here.
    constexpr const char* function = "createBin(suite:in:)";
    auto name = suite ? *suite : typeName();
    auto base = in ? *in : defaultURL();
    auto bin = base.appendingPathComponent(name);
    if (exists(bin))
        return bin;
    try {
        platform::FileManager::defaultManager().createDirectory(bin, true);
        logEntry(Log::Level::debug, function, "Created bin at " + bin.path());
        if (made)
            *made = true;
        return bin;
    } catch (const platform::Error& error) {
        logEntry(Log::Level::error, function, Log::detail::describe(error));
    }
    auto temporary = platform::FileManager::defaultManager().temporaryDirectory();
    if (base.path() == temporary.path())
        return bin;
    return makeBin(name, temporary, made);
}

void TestCaseModel::removeBin()
{
    removeFolder(bin());
}

void TestCaseModel::removeFolder(const platform::Url& folder)
{
    constexpr const char* function = "removeBin()";
    if (!exists(folder))
        return;
    logEntry(Log::Level::debug, function, "Removing " + folder.path());
    try {
        deleteItem(folder);
    } catch (const platform::Error& error) {
        logEntry(Log::Level::error, function, Log::detail::describe(error));
    }
}

platform::Url TestCaseModel::copy(const platform::Url& url, const platform::Url& folder)
{
    auto destination = folder.appendingPathComponent(url.lastPathComponent());
    // Removing first would destroy a source that already is the destination.
    if (isSameItem(url, destination))
        return destination;
    auto& manager = platform::FileManager::defaultManager();
    try {
        manager.removeItem(destination);
    } catch (const platform::Error&) {
        // as a rule nothing was there
    }
    manager.copyItem(url, destination);
    return destination;
}

platform::Url TestCaseModel::copyToBin(const platform::Url& url)
{
    return copy(url, bin());
}

std::optional<platform::Url> TestCaseModel::createTempFile(const std::string& binName, const platform::Url& source)
{
    auto destination = copy(source, createBin(binName, std::nullopt));
    if (exists(destination))
        return destination;
    return std::nullopt;
}

void TestCaseModel::wait(const std::function<bool()>& condition, double timeout, double polling, std::stop_token stop)
{
    // The steady clock: a change of the wall clock must not stretch or cut the time-out.
    auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(checkedSeconds(timeout)));
    while (true) {
        if (timeout <= 0 || std::chrono::steady_clock::now() >= deadline)
            throw makeError("Timeout failed to meet condition");
        if (!pause(checkedSeconds(polling), stop))
            throw cancellationError();
        if (condition())
            return;
    }
}

void TestCaseModel::wait(double seconds, std::stop_token stop)
{
    if (!pause(checkedSeconds(seconds), stop))
        throw cancellationError();
}

bool TestCaseModel::isCancellationError(const std::exception& error)
{
    auto platformError = dynamic_cast<const platform::Error*>(&error);
    return platformError && platformError->domain() == cancellationDomain;
}

BinTestCase::~BinTestCase()
{
    // Only a folder this object made goes: a bin never read was never made (its name, asked for
    // now, would be this base class's and could be another object's folder), and a bin that was
    // already there or was assigned belongs to someone else.
    if (m_deleteBinOnExit && m_bin && m_madeBin)
        removeFolder(*m_bin);
}

platform::Url BinTestCase::bin()
{
    if (!m_bin) {
        bool made = false;
        m_bin = makeBin(std::nullopt, std::nullopt, &made);
        m_madeBin = made;
    }
    return *m_bin;
}

void BinTestCase::setBin(platform::Url url)
{
    m_bin = std::move(url);
    m_madeBin = false;
}

} // namespace QRVKUtils
