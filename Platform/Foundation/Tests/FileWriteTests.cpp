#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Testing/TestFolder.hpp"
#include "Platform/Testing/Unprivileged.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

struct Writer {
    const char* name;
    std::function<void(const std::string&)> save;
};

const Writer writers[] = {
    { "property list",
        [](const std::string& path) { PropertyList::writeFile(path, bigValue, PropertyList::Format::xml); } },
    { "file manager",
        [](const std::string& path) { FileManager::defaultManager().write(path, *bigValue.stringValue(), true); } },
};

mode_t modeOf(const std::string& path)
{
    struct stat status { };
    ::lstat(path.c_str(), &status);
    return status.st_mode;
}

} // namespace

// Both atomic writers are one: a save that fails leaves the old file and no temporary file, and
// throws the error the system reported.
TEST(AtomicFileWrite, AFailedSaveLeavesTheOldFileAndNoTemporaryAndNamesTheRealError)
{
    for (const auto& c : writers) {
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

// A save replaces the file a chain of links ends at and leaves the links; the file keeps its
// permissions, and a name as long as a name may be is no trouble.
TEST(AtomicFileWrite, ASaveWritesThroughLinksAndKeepsTheFilesPermissions)
{
    const std::string longName(NAME_MAX, 'n');
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        test::TestFolder folder;
        // Settings.plist -> links/second -> ../dotfiles/settings.plist, with relative targets.
        const auto target = folder.write("dotfiles/settings.plist", "old");
        ::chmod(target.c_str(), 0640);
        std::filesystem::create_directories(folder.path() / "links");
        std::filesystem::create_symlink("../dotfiles/settings.plist", folder / "links/second");
        std::filesystem::create_symlink("links/second", folder / "Settings.plist");
        const auto plain = folder.write("Plain.plist", "old");
        ::chmod(plain.c_str(), 0600);
        const auto longPath = folder.write(longName, "old");

        writer.save(folder / "Settings.plist");
        writer.save(plain);
        writer.save(longPath);

        EXPECT_TRUE(S_ISLNK(modeOf(folder / "Settings.plist")));
        EXPECT_TRUE(S_ISLNK(modeOf(folder / "links/second")));
        EXPECT_EQ(std::filesystem::read_symlink(folder / "links/second"), "../dotfiles/settings.plist");
        EXPECT_GE(contentsOf(target).size(), 256u * 1024);
        EXPECT_EQ(modeOf(target) & 07777, 0640u);
        EXPECT_GE(contentsOf(plain).size(), 256u * 1024);
        EXPECT_EQ(modeOf(plain) & 07777, 0600u);
        EXPECT_GE(contentsOf(longPath).size(), 256u * 1024);
        EXPECT_EQ(namesIn(folder.path()),
            (std::vector<std::string> { "Plain.plist", "Settings.plist", "dotfiles", "links", longName }));
        EXPECT_EQ(namesIn(folder.path() / "dotfiles"), std::vector<std::string> { "settings.plist" });
    }
}

// A save killed while it writes leaves the old file and nothing else; a temporary that an earlier
// save abandoned long ago left behind is removed by the next save, one that may be in use is not.
TEST(AtomicFileWrite, ASaveKilledWhileItWritesLeavesNoTemporary)
{
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        test::TestFolder folder;
        const auto path = folder.write("Settings.plist", "old");
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The kernel kills the process where its write passes the limit: in the middle of the save.
            rlimit none {}, small { 64 * 1024, 64 * 1024 };
            ::setrlimit(RLIMIT_CORE, &none);
            ::setrlimit(RLIMIT_FSIZE, &small);
            std::signal(SIGXFSZ, SIG_DFL);
            try {
                writer.save(path);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not killed";
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> { "Settings.plist" });
        EXPECT_EQ(contentsOf(path), "old");

        // As an earlier version of this writer, or one without unnamed files, left them. Only what is
        // surely abandoned goes: its maker is no process here, and nothing has changed it for long.
        // A maker not seen here may be a live save in another pid namespace or on another machine.
        const auto stale = "Settings.plist.tmp-" + std::to_string(child) + "-3";
        const auto recent = "Settings.plist.tmp-" + std::to_string(child) + "-4";
        const auto live = "Settings.plist.tmp-" + std::to_string(::getpid()) + "-999999";
        for (auto [name, age] :
            { std::pair { stale, 20 * 60 }, std::pair { recent, 10 * 60 }, std::pair { live, 20 * 60 } }) {
            const auto made = folder.write(name);
            const timespec times[2] = { { ::time(nullptr) - age, 0 }, { ::time(nullptr) - age, 0 } };
            ASSERT_EQ(::utimensat(AT_FDCWD, made.c_str(), times, 0), 0);
        }
        writer.save(path);
        std::vector<std::string> left { "Settings.plist", recent, live };
        std::sort(left.begin(), left.end());
        EXPECT_EQ(namesIn(folder.path()), left);
    }
}

// The new file is in place once it is renamed; a folder that cannot be synced then (here one that
// may be written but not read) does not make the save a failure.
TEST(AtomicFileWrite, ASaveIntoAFolderThatCannotBeReadSucceeds)
{
    if (!test::runsUnprivileged())
        return;
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        test::TestFolder folder;
        const auto path = folder.write("Drop/Settings.plist", "old");
        ::chmod((folder / "Drop").c_str(), 0300);
        EXPECT_NO_THROW(writer.save(path));
        ::chmod((folder / "Drop").c_str(), 0700);
        EXPECT_GE(contentsOf(path).size(), 256u * 1024);
        EXPECT_EQ(namesIn(folder.path() / "Drop"), std::vector<std::string> { "Settings.plist" });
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
