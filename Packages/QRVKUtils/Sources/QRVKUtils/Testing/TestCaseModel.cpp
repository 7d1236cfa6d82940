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
    auto name = suite ? *suite : typeName();
    auto base = in ? *in : defaultURL();
    auto bin = base.appendingPathComponent(name);
    if (exists(bin))
        return bin;
    try {
        platform::FileManager::defaultManager().createDirectory(bin, true);
        Log::debug("Created bin at " + bin.path());
        return bin;
    } catch (const platform::Error& error) {
        Log::error { error };
    }
    auto temporary = platform::FileManager::defaultManager().temporaryDirectory();
    if (base.path() == temporary.path())
        return bin;
    return createBin(name, temporary);
}

void TestCaseModel::removeBin()
{
    auto folder = bin();
    if (!exists(folder))
        return;
    Log::debug("Removing " + folder.path());
    try {
        deleteItem(folder);
    } catch (const platform::Error& error) {
        Log::error { error };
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
    if (m_deleteBinOnExit)
        removeBin();
}

platform::Url BinTestCase::bin()
{
    if (!m_bin)
        m_bin = createBin(std::nullopt, std::nullopt);
    return *m_bin;
}

void BinTestCase::setBin(platform::Url url)
{
    m_bin = std::move(url);
}

} // namespace QRVKUtils
