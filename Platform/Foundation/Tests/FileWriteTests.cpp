#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform;

namespace {

// Lowers the process's limit on the size of a file it writes while it lives: a write past it fails
// as on a full disk or an exhausted quota (with EFBIG; the signal the kernel would send is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string contentsOf(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

const Value bigValue(std::string(256 * 1024, 'x'));

} // namespace

// Both atomic writers are one: a save that fails leaves the old file and no temporary file, and
// throws the error the system reported.
TEST(AtomicFileWrite, AFailedSaveLeavesTheOldFileAndNoTemporaryAndNamesTheRealError)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> save;
    };
    const Case cases[] = {
        { "property list",
            [](const std::string& path) { PropertyList::writeFile(path, bigValue, PropertyList::Format::xml); } },
        { "file manager",
            [](const std::string& path) { FileManager::defaultManager().write(path, *bigValue.stringValue(), true); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestFolder folder;
        const auto path = folder.write("Settings.plist", "old");
        std::optional<Error> full;
        {
            FileSizeLimit limit(64 * 1024);
            try {
                c.save(path);
            } catch (const Error& error) {
                full = error;
            }
        }
        ASSERT_TRUE(full) << "the save did not fail";
        EXPECT_EQ(full->domain(), NSPOSIXErrorDomain);
        EXPECT_EQ(full->code(), EFBIG) << full->localizedDescription();
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> { "Settings.plist" });
        EXPECT_EQ(contentsOf(path), "old");

        // A rename that fails reports why: here the target is a folder that holds something.
        const auto occupied = folder / "Occupied";
        folder.write("Occupied/item");
        try {
            c.save(occupied);
            ADD_FAILURE() << "saved over a folder";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), EISDIR) << error.localizedDescription();
        }
        EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string> { "Occupied", "Settings.plist" }));

        c.save(path);
        EXPECT_EQ(contentsOf(path).size() >= 256 * 1024, true);
        EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string> { "Occupied", "Settings.plist" }));
    }
}

// A file larger than a property list may be is refused by its size: none of it is read.
TEST(PropertyList, AFileOverTheSizeLimitIsRefusedBeforeAnyOfItIsRead)
{
    test::TestFolder folder;
    const auto path = folder.write("Huge.plist", "<plist version=\"1.0\"><string>");
    std::filesystem::resize_file(path, PropertyList::maximumSize + 1); // sparse: costs no disk
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, path.c_str(), IN_ACCESS), 0);
    try {
        PropertyList::readFile(path);
        ADD_FAILURE() << "read";
    } catch (const Error& error) {
        EXPECT_EQ(error.domain(), NSPOSIXErrorDomain);
        EXPECT_EQ(error.code(), EFBIG);
    }
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the file was read";
    ::close(watch);
}
