#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/Testing/ChildProcess.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <latch>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { UserDefaults::setRoot(m_folder.path()); }
    void TearDown() override { UserDefaults::setRoot({}); }
    test::TestFolder m_folder;
};

namespace {

// Another process holding a domain's lock, as a second program stopped in the middle of a save would.
// It lets go after `seconds` at the latest (so that a writer that waits without limit is seen to wait),
// when released, or when the thread that made it ends.
class LockHolder {
public:
    LockHolder(const std::filesystem::path& defaultsFile, unsigned seconds)
    {
        const auto lockFile = defaultsFile.string() + ".lock";
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = ::open(lockFile.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            ::alarm(seconds);
            if (::write(ready[1], "1", 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        m_holding = m_pid > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holding() const { return m_holding; }
    void release()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_holding = false;
};

} // namespace

TEST_F(UserDefaultsTest, TypedReadersFollowThePlatformConversions)
{
    auto defaults = UserDefaults::suite("com.example.prefs");
    defaults->set("flag", Value(true));
    defaults->set("number", Value(3.75));
    defaults->set("text", Value("YES"));
    defaults->set("count", Value(12));
    EXPECT_TRUE(defaults->boolean("flag"));
    EXPECT_TRUE(defaults->boolean("text"));
    EXPECT_FALSE(defaults->boolean("absent"));
    EXPECT_EQ(defaults->integer("number"), 3);
    EXPECT_DOUBLE_EQ(defaults->doubleValue("count"), 12.0);
    EXPECT_EQ(defaults->string("count"), "12");
    EXPECT_EQ(defaults->string("absent"), std::nullopt);
    EXPECT_FALSE(defaults->object("absent"));

    defaults->registerDefaults({ { "absent", Value(true) }, { "flag", Value(false) } });
    EXPECT_TRUE(defaults->boolean("absent")) << "registered defaults answer for absent keys";
    EXPECT_TRUE(defaults->boolean("flag")) << "stored values win over registered ones";

    defaults->removeObject("flag");
    EXPECT_FALSE(defaults->boolean("flag"));
    EXPECT_FALSE(UserDefaults::suite(""));
    EXPECT_FALSE(UserDefaults::suite("../escape"));
}

TEST_F(UserDefaultsTest, ValuesPersistAcrossProcesses)
{
    auto defaults = UserDefaults::suite("com.example.shared");
    defaults->set("fromParent", Value(1));
    ASSERT_TRUE(defaults->synchronize());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Not shared, so written at once: the forked child has none of the parent's other threads.
        UserDefaults other("com.example.shared");
        bool sawParent = other.integer("fromParent") == 1;
        other.set("fromChild", Value("hello"));
        _exit(sawParent ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child did not see the parent's value";
    EXPECT_EQ(defaults->string("fromChild"), "hello");
    EXPECT_EQ(defaults->integer("fromParent"), 1) << "the child's write kept the parent's value";
    EXPECT_TRUE(std::filesystem::exists(m_folder.path() / "com.example.shared.plist"));
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsLoggedAndReadsAsEmpty)
{
    std::ofstream(m_folder.path() / "com.example.broken.plist") << "not a property list";
    test::LogCapture capture;
    auto defaults = UserDefaults::suite("com.example.broken");
    EXPECT_FALSE(defaults->object("anything"));
    EXPECT_TRUE(capture.contains("Unreadable defaults file"));
    defaults->set("key", Value(2));
    EXPECT_EQ(defaults->integer("key"), 2);
}

// A file other readers refuse (here for a NaN date) is not read, and a save neither destroys it nor
// writes such a date back: the file is kept beside the new one. Where the preferences file is a link
// (kept among dotfiles), the link stays and the file it leads to is the one kept beside, written and
// removed.
TEST_F(UserDefaultsTest, AFileWithADateOutsideTheFormatsRangeIsKeptAsideNotWrittenBack)
{
    auto binary
        = PropertyList::write(Value(ValueDictionary { { "other", Value("kept") }, { "when", Value(Date { 0 }) } }),
            PropertyList::Format::binary);
    const std::uint8_t zero[] = { 0x33, 0, 0, 0, 0, 0, 0, 0, 0 };
    auto at = std::search(binary.begin(), binary.end(), std::begin(zero), std::end(zero));
    ASSERT_NE(at, binary.end());
    at[1] = 0x7F; // 7FF8…: NaN
    at[2] = 0xF8;

    for (const bool linked : { false, true }) {
        SCOPED_TRACE(linked ? "behind a link" : "a file");
        const std::string domain = linked ? "com.example.linked" : "com.example.dates";
        const auto path = m_folder.path() / (domain + ".plist");
        const auto file = linked ? m_folder.path() / "dotfiles" / (domain + ".plist") : path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(binary.data()), static_cast<std::streamsize>(binary.size()));
        if (linked)
            std::filesystem::create_symlink("dotfiles/" + domain + ".plist", path);

        test::LogCapture capture;
        auto defaults = UserDefaults::suite(domain);
        EXPECT_FALSE(defaults->object("when"));
        EXPECT_TRUE(capture.contains("not a time in the years 1 to 9999"));
        defaults->set("timelineSync", Value(true));
        EXPECT_TRUE(defaults->synchronize());

        EXPECT_EQ(std::filesystem::is_symlink(path), linked);
        EXPECT_EQ(PropertyList::readFile(file), Value(ValueDictionary { { "timelineSync", Value(true) } }));
        std::ifstream aside(file.string() + ".unreadable", std::ios::binary);
        EXPECT_EQ(Data(std::istreambuf_iterator<char>(aside), {}), binary);
        if (linked)
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path.string() + ".unreadable")))
                << "the link was set aside";

        // Emptied, the domain has no file; the link stays for the next write.
        defaults->removePersistentDomain();
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_EQ(std::filesystem::is_symlink(path), linked);
        EXPECT_FALSE(std::filesystem::exists(file));
        defaults->set("again", Value(1));
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_EQ(std::filesystem::is_symlink(path), linked);
        EXPECT_EQ(PropertyList::readFile(file), Value(ValueDictionary { { "again", Value(1) } }));
    }
}

// A folder on a read-only file system: emptying the domain (removing its last key) fails, is reported
// once however often it is tried, and stays pending, so that the file is emptied once it can be.
// Read-only binds even the superuser, so the test runs itself again in namespaces of its own (a user
// namespace needs no privilege) with the folder bound read-only there.
TEST_F(UserDefaultsTest, EmptyingADomainOnAReadOnlyFolderFailsAndStaysPending)
{
    constexpr const char* insideKey = "MUV_TEST_READ_ONLY_DEFAULTS";
    if (const char* inside = std::getenv(insideKey)) {
        ASSERT_EQ(::mount(inside, inside, nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
        ASSERT_EQ(::mount(nullptr, inside, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
        UserDefaults::setRoot(inside);
        test::LogCapture capture;
        auto defaults = UserDefaults::suite("com.example.readonly");
        EXPECT_EQ(defaults->integer("k"), 1);
        defaults->removeObject("k");
        EXPECT_FALSE(defaults->synchronize());
        EXPECT_FALSE(defaults->synchronize());
        EXPECT_EQ(capture.messages(),
            std::vector<std::string> { "Could not write defaults " + std::string(inside)
                + "/com.example.readonly.plist: Read-only file system" });
        EXPECT_FALSE(defaults->object("k"));
        ASSERT_EQ(::umount2(inside, 0), 0) << std::strerror(errno);
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_FALSE(std::filesystem::exists(std::string(inside) + "/com.example.readonly.plist"));
        return;
    }
    const auto folder = m_folder.path() / "read-only";
    std::filesystem::create_directories(folder);
    PropertyList::writeFile(folder / "com.example.readonly.plist", Value(ValueDictionary { { "k", Value(1) } }));
    const auto output = m_folder.path() / "output.txt";
    setenv(insideKey, folder.c_str(), 1);
    test::ChildProcess inside("/usr/bin/unshare",
        { "--user", "--map-root-user", "--mount", std::filesystem::read_symlink("/proc/self/exe").string(),
            "--gtest_filter=UserDefaultsTest.EmptyingADomainOnAReadOnlyFolderFailsAndStaysPending", "--gtest_brief=1" },
        output.string());
    unsetenv(insideKey);
    ASSERT_TRUE(inside.started());
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return inside.hasExited(); }, 120));
    std::ifstream stream(output);
    const std::string text((std::istreambuf_iterator<char>(stream)), {});
    if (text.rfind("unshare:", 0) == 0)
        GTEST_SKIP() << "no user namespace here to bind a folder read-only in: " << text;
    EXPECT_NE(text.find("[  PASSED  ] 1 test."), std::string::npos) << text;
    EXPECT_TRUE(WIFEXITED(*inside.status()) && WEXITSTATUS(*inside.status()) == 0) << text;
}

// Changes are read back at once and reach the file shortly after without being asked to, several
// written together; changes made before another folder is chosen go to the folder they were made under.
TEST_F(UserDefaultsTest, ChangesReachTheFileSoonWithoutBeingAskedTo)
{
    auto defaults = UserDefaults::suite("com.example.soon");
    defaults->set("gone", Value(1));
    defaults->set("kept", Value(2));
    defaults->removeObject("gone");
    EXPECT_FALSE(defaults->object("gone"));
    EXPECT_EQ(defaults->integer("kept"), 2);
    EXPECT_EQ(defaults->persistentDomain(), (ValueDictionary { { "kept", Value(2) } }));

    const auto path = m_folder.path() / "com.example.soon.plist";
    auto fileHolds = [&](const ValueDictionary& values) {
        try {
            return PropertyList::readFile(path) == Value(values);
        } catch (const Error&) {
            return false;
        }
    };
    EXPECT_TRUE(test::spinMainLoopUntil(
        [&] {
            return fileHolds({ { "kept", Value(2) } });
        },
        10))
        << "not written without being asked to";

    defaults->set("late", Value(3));
    test::TestFolder other;
    UserDefaults::setRoot(other.path());
    EXPECT_TRUE(fileHolds({ { "kept", Value(2) }, { "late", Value(3) } }));
    EXPECT_FALSE(defaults->object("late")) << "the new folder holds nothing yet";
    UserDefaults::setRoot(m_folder.path());
    EXPECT_TRUE(std::filesystem::is_empty(other.path()));
}

// Threads that change and read one domain while its writes run lose no change.
TEST_F(UserDefaultsTest, ChangesFromSeveralThreadsAreAllWritten)
{
    auto defaults = UserDefaults::suite("com.example.threads");
    constexpr int perThread = 40;
    auto work = [&](const std::string& prefix) {
        for (int index = 0; index < perThread; ++index) {
            defaults->set(prefix + std::to_string(index), Value(index));
            EXPECT_EQ(defaults->integer(prefix + std::to_string(index)), index);
            if (index % 10 == 0)
                defaults->synchronize();
        }
    };
    std::thread other(work, "other");
    work("main");
    other.join();
    ASSERT_TRUE(defaults->synchronize());
    const auto stored = PropertyList::readFile(m_folder.path() / "com.example.threads.plist");
    ASSERT_TRUE(stored.dictionaryValue());
    EXPECT_EQ(stored.dictionaryValue()->size(), 2u * perThread);
}

// Another process holds the domain's lock and does not let go: a save waits a while, gives up and says
// so, and the change is written once the lock is free, without being asked again.
TEST_F(UserDefaultsTest, ASaveGivesUpOnALockAnotherProcessKeepsAndTriesAgainLater)
{
    auto defaults = UserDefaults::suite("com.example.locked");
    const auto path = m_folder.path() / "com.example.locked.plist";
    LockHolder holder(path, 30);
    ASSERT_TRUE(holder.holding());
    test::LogCapture capture;
    defaults->set("windowFrame", Value("0 0 640 480"));
    EXPECT_TRUE(test::spinMainLoopUntil(
        [&] {
            return capture.contains("Could not write defaults " + path.string()
                + ": another process holds its lock com.example.locked.plist.lock");
        },
        30))
        << "the save did not give up";
    EXPECT_EQ(defaults->string("windowFrame"), "0 0 640 480");
    EXPECT_FALSE(std::filesystem::exists(path));

    holder.release();
    EXPECT_TRUE(test::spinMainLoopUntil(
        [&] {
            try {
                return PropertyList::readFile(path)
                    == Value(ValueDictionary { { "windowFrame", Value("0 0 640 480") } });
            } catch (const Error&) {
                return false;
            }
        },
        30))
        << "the change was not tried again";
}

// The program's end, run as the program people run has it: the defaults written when the finish of the
// background work begins, and static objects destroyed after. Each case ends a process of its own.
namespace {

class UserDefaultsEndDeathTest : public ::testing::Test {
protected:
    // The queues' workers run: the threadsafe style runs each case in a fresh run of the program.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The folder of the case's own process, made and removed there. Plain storage: it is read after the
// static objects are gone.
char g_folder[PATH_MAX];

void useAFolderOfItsOwn()
{
    std::strcpy(g_folder, (std::filesystem::temp_directory_path() / "muv-test-XXXXXX").c_str());
    if (!::mkdtemp(g_folder))
        std::_Exit(2);
    UserDefaults::setRoot(g_folder);
}

// Says on standard error what the folder's file of `domain` holds, then removes the folder.
void tellWhatTheFileHolds(const char* domain)
{
    const auto path = std::filesystem::path(g_folder) / (std::string(domain) + ".plist");
    std::string said = "the file holds";
    try {
        const auto stored = PropertyList::readFile(path);
        for (const auto& [key, value] : *stored.dictionaryValue())
            said += " " + key + "=" + value.description();
    } catch (const std::exception&) {
        said += " nothing";
    }
    said += "\n";
    std::fputs(said.c_str(), stderr);
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

// Each entry of the defaults' log on standard error, on its own line, and the program's own lines (the
// finish's report).
void echoTheDefaultsLog()
{
    addLogObserver(
        [](const LogEntry& entry) {
            if (entry.category != "UserDefaults" && entry.category != "NSLog")
                return;
            const auto line = (entry.category == "NSLog" ? "said: " : "logged: ") + entry.message + "\n";
            auto unused = ::write(STDERR_FILENO, line.data(), line.size());
            (void)unused;
        },
        LogObserving::instead);
}

// Whether this process has `path` open.
bool holdsFileOpen(const std::string& path)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(entry.path(), ignored) == path)
            return true;
    }
    return false;
}

[[gnu::noinline]] void hangForever()
{
    for (;;)
        ::pause();
}

} // namespace

// A folder the preferences cannot be written to (read-only, full, or as here not a folder at all): the
// panel's close writes and fails, the end tries once more, and nothing saves again from the static
// objects' destruction, when the writer's own objects are gone. One line says so; the program ends
// normally. Emptying the domain (its file removed) fails the same way.
TEST_F(UserDefaultsEndDeathTest, ASaveThatFailsAtTheEndIsReportedOnceAndTheProgramEndsNormally)
{
    for (const bool emptying : { false, true }) {
        SCOPED_TRACE(emptying ? "emptying the domain" : "a change");
        EXPECT_EXIT(
            {
                echoTheDefaultsLog();
                UserDefaults::setRoot("/dev/null/preferences");
                // As the panel's close does; the program keeps no other hold of the defaults.
                if (emptying)
                    UserDefaults::standard()->removeObject("timelineSync");
                else
                    UserDefaults::standard()->set("timelineSync", Value(true));
                if (UserDefaults::standard()->synchronize())
                    std::_Exit(2);
                if (emptying)
                    UserDefaults::standard()->removePersistentDomain();
                else
                    UserDefaults::standard()->set("triggerMode", Value(1));
                finishBackgroundWork(0);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0),
            ::testing::ContainsRegex("^logged: Could not write defaults /dev/null/preferences/[^\n]*\n$"));
    }
}

// Another process holds the domain's lock (a second panel stopped in the middle of a save) and does
// not let go: the end's write gives up and says so, and the program ends within the finish's patience,
// whether the end writes itself, the delayed write of the change already waits for the lock (it gives
// way to the end's), or a save already running waits for the lock (then named as work still running).
TEST_F(UserDefaultsEndDeathTest, TheEndIsBoundedByTheFinishsPatienceWhenAnotherProcessKeepsTheLock)
{
    enum class Before { nothing, delayedWriteWaits, saveWaits };
    const struct {
        const char* name;
        Before before;
    } cases[] = {
        { "the end writes", Before::nothing },
        { "the delayed write already waits for the lock", Before::delayedWriteWaits },
        { "a save already waits for the lock", Before::saveWaits },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto before = testCase.before;
        const bool saveRunning = before == Before::saveWaits;
        EXPECT_EXIT(
            {
                // A program that never ends fails the case, rather than the test program's run.
                ::alarm(30);
                echoTheDefaultsLog();
                useAFolderOfItsOwn();
                auto defaults = UserDefaults::suite("com.example.locked");
                LockHolder holder(std::filesystem::path(g_folder) / "com.example.locked.plist", 60);
                if (!holder.holding())
                    std::_Exit(2);
                defaults->set("windowFrame", Value("0 0 640 480"));
                if (saveRunning)
                    DispatchQueue::global(QoSClass::default_)->async([defaults] { defaults->synchronize(); });
                // The write waits for the lock once it has the lock file open.
                if (before != Before::nothing)
                    while (!holdsFileOpen(std::string(g_folder) + "/com.example.locked.plist.lock"))
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                finishBackgroundWork(3, std::chrono::milliseconds(1000),
                    [](const std::vector<RunningWork>&) { tellWhatTheFileHolds("com.example.locked"); });
                tellWhatTheFileHolds("com.example.locked");
                std::exit(0);
            },
            ::testing::ExitedWithCode(saveRunning ? 3 : 0),
            ::testing::ContainsRegex(std::string("^logged: Could not write defaults [^\n]*")
                + (saveRunning ? "before the program's end: an earlier write still runs\n"
                               : "another process holds its lock com.example.locked.plist.lock\n")
                + (saveRunning ? "said: background work still running at exit: [^\n]*\n" : "")
                + "the file holds nothing\n$"));
    }
}

namespace {

// Changes the defaults as it is destroyed, as a window saving its frame on close does.
struct ChangesAsItGoes {
    ~ChangesAsItGoes() { UserDefaults::standard()->set("late", Value(2)); }
};

} // namespace

// After the finish no write is scheduled (its deadline would never come): a change is written at once,
// even from a static object's destructor.
TEST_F(UserDefaultsEndDeathTest, AChangeAfterTheFinishIsWrittenAtOnce)
{
    EXPECT_EXIT(
        {
            useAFolderOfItsOwn();
            // Exit handlers and static objects' destructors run in the reverse order of their making.
            std::atexit([] { tellWhatTheFileHolds(UserDefaults::standard()->domain().c_str()); });
            static ChangesAsItGoes changer;
            UserDefaults::standard()->set("early", Value(1));
            finishBackgroundWork(0);
            UserDefaults::standard()->set("afterTheFinish", Value(3));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::HasSubstr("the file holds afterTheFinish=3 early=1 late=2\n"));
}

namespace {

// The other process of the case below, let go of from the end's report.
LockHolder* g_holder = nullptr;

} // namespace

// A save asked for before the end still waits for another process's lock when the end comes, with a
// change made meanwhile whose delayed write never comes: the end's write gives up on it, and the save
// ends within the finish's patience. A change made after the finish is still written at once, with
// the one the end could not write.
TEST_F(UserDefaultsEndDeathTest, AChangeAfterTheFinishIsWrittenAtOnceWhenTheEndsWriteGaveUp)
{
    EXPECT_EXIT(
        {
            ::alarm(30);
            useAFolderOfItsOwn();
            auto defaults = UserDefaults::suite("com.example.late");
            LockHolder holder(std::filesystem::path(g_folder) / "com.example.late.plist", 60);
            if (!holder.holding())
                std::_Exit(2);
            g_holder = &holder;
            addLogObserver(
                [](const LogEntry& entry) {
                    if (entry.message.ends_with("an earlier write still runs"))
                        g_holder->release();
                },
                LogObserving::instead);
            defaults->set("early", Value(1));
            DispatchQueue::global(QoSClass::default_)->async([defaults] { defaults->synchronize(); });
            while (!holdsFileOpen(std::string(g_folder) + "/com.example.late.plist.lock"))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            defaults->set("meanwhile", Value(2));
            finishBackgroundWork(3, std::chrono::seconds(3),
                [](const std::vector<RunningWork>&) { tellWhatTheFileHolds("com.example.late"); });
            defaults->set("afterTheFinish", Value(3));
            tellWhatTheFileHolds("com.example.late");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::HasSubstr("the file holds afterTheFinish=3 early=1 meanwhile=2\n"));
}

// The finish gives up on work that never returns and ends the program at once: changes still waiting
// their turn are written first.
TEST_F(UserDefaultsEndDeathTest, ChangesStillWaitingAreWrittenWhenTheFinishGivesUpOnStuckWork)
{
    EXPECT_EXIT(
        {
            useAFolderOfItsOwn();
            auto defaults = UserDefaults::suite("com.example.waiting");
            defaults->set("windowFrame", Value("0 0 640 480"));
            std::latch started(1);
            DispatchQueue::global(QoSClass::default_)->async([&started] {
                started.count_down();
                hangForever();
            });
            started.wait();
            // Patience enough for a write to the disk of a busy machine: the end's write is held to it too.
            finishBackgroundWork(3, std::chrono::seconds(2),
                [](const std::vector<RunningWork>&) { tellWhatTheFileHolds("com.example.waiting"); });
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), ::testing::HasSubstr("the file holds windowFrame=0 0 640 480\n"));
}
