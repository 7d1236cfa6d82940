#pragma once

#include "Platform/Foundation/Url.hpp"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace QRVKUtils {

// An object that owns a scratch folder (its bin) below the temporary folder, with the operations
// tests use on it: make and remove bins, copy files in, and wait for a condition or a delay.
class TestCaseModel {
public:
    virtual ~TestCaseModel() = default;

    virtual platform::Url bin() = 0;
    virtual bool deleteBinOnExit() const = 0;
    virtual void setDeleteBinOnExit(bool value) = 0;
    // The plain name of the object's class: the default bin name.
    virtual std::string typeName() const;

    // The temporary folder, asked anew each time.
    platform::Url defaultURL() const;
    // The folder `suite` (else the class name) inside `in` (else the temporary folder), made when
    // missing. A folder that cannot be made is logged and tried once more in the temporary folder;
    // the URL is returned even when no folder could be made.
    platform::Url createBin(const std::optional<std::string>& suite, const std::optional<platform::Url>& in);
    // Removes the bin when it exists; a failure is logged, not thrown.
    void removeBin();
    // Copies a file or folder into the bin under its own name, replacing an earlier copy. Fails
    // with the file manager's error. Copying an item of the bin onto itself leaves it as it is.
    platform::Url copyToBin(const platform::Url& url);
    // Copies `source` into the folder `bin` of the temporary folder; the copy when it is there.
    std::optional<platform::Url> createTempFile(const std::string& bin, const platform::Url& source);

    // Blocks the calling thread, evaluating `condition` after each pause of `polling` seconds,
    // until it holds. Fails with "Timeout failed to meet condition" once `timeout` seconds have
    // passed on the steady clock, and with the cancellation error when `stop` is requested.
    void wait(const std::function<bool()>& condition, double timeout, double polling, std::stop_token stop = {});
    // Pauses the calling thread for `seconds`; fails with the cancellation error when stopped.
    void wait(double seconds, std::stop_token stop = {});

    // The error a stopped wait fails with.
    static bool isCancellationError(const std::exception& error);

protected:
    // createBin that also tells whether it made the folder (rather than finding one there).
    platform::Url makeBin(const std::optional<std::string>& suite, const std::optional<platform::Url>& in, bool* made);
    // removeBin for a given folder.
    void removeFolder(const platform::Url& folder);

private:
    platform::Url copy(const platform::Url& url, const platform::Url& folder);
};

// A ready-made model: the bin is made on its first read, named after the object's class, and
// removed when the object ends unless `deleteBinOnExit` is turned off. Only a folder the object made
// itself is removed at its end: not one that was there already, nor one assigned with `setBin`.
// Not for use from several threads at once.
class BinTestCase : public TestCaseModel {
public:
    BinTestCase() = default;
    ~BinTestCase() override;
    BinTestCase(const BinTestCase&) = delete;
    BinTestCase& operator=(const BinTestCase&) = delete;

    platform::Url bin() override;
    // Takes `url` as the bin without making any folder.
    virtual void setBin(platform::Url url);
    bool deleteBinOnExit() const override { return m_deleteBinOnExit; }
    void setDeleteBinOnExit(bool value) override { m_deleteBinOnExit = value; }

private:
    std::optional<platform::Url> m_bin;
    bool m_madeBin = false;
    bool m_deleteBinOnExit = true;
};

} // namespace QRVKUtils
