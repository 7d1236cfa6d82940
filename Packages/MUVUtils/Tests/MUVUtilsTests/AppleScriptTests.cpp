/*
 * Tests the AppleScript helpers: the exact script and shell text they build, and whether commands
 * actually run. It checks that names with quotes, backslashes, line feeds and shell syntax reach
 * their target unchanged, and how failures and a dismissed authentication are reported. Each
 * fixture routes the privilege runner to a FakeRunner and resets it in TearDown, so other tests
 * never see it.
 */
#include "MUVUtils/Utilities/AppleScript.hpp"

#include "QRVKUtils/Definitions/ProcessHandler.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace MUVUtils;
using platform::Url;
using platform::test::LogCapture;
using platform::test::TestFolder;
namespace fs = std::filesystem;

namespace {

// Stands in for pkexec: runs the argument vector as the current user, or answers as a person who
// dismissed the authentication. Records what it was asked to run.
struct FakeRunner {
    bool dismiss = false;
    std::vector<std::string> lastArguments;

    // The first argument is the program's path and the rest are its arguments. The status is -1
    // when the process reports no termination status.
    AppleScript::CommandResult operator()(const std::vector<std::string>& arguments)
    {
        lastArguments = arguments;
        if (dismiss)
            return { AppleScript::dismissedAuthenticationStatus, "" };
        std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
        QRVKUtils::ProcessHandler handler(
            Url::fileURLWithPath(arguments.front(), false), rest, platform::QoSClass::default_);
        auto output = handler.run();
        return { handler.terminationStatus().value_or(-1), output };
    }
};

class AppleScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures this, so the runner reaches this fixture's FakeRunner. It must be
        // reset before the fixture is destroyed.
        AppleScript::setPrivilegeRunner([this](const auto& arguments) { return runner(arguments); });
    }
    void TearDown() override { AppleScript::setPrivilegeRunner(nullptr); }

    FakeRunner runner;
    TestFolder folder;
    LogCapture log;
};

std::string read(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    // Reads the whole file in binary mode, so line feeds come back exactly as written.
    return { std::istreambuf_iterator<char>(stream), {} };
}

// Names that would break out of a quoted script string or a single-quoted shell word.
const std::string hostileNames[] = {
    "it's",
    "say \"hi\"",
    "back\\slash",
    "x'; touch pwned; echo '",
    "x\"; do shell script \"touch pwned",
    "$(touch pwned)",
};

} // namespace

TEST(AppleScriptTexts, AreTheScriptsTheHelpersWrite)
{
    EXPECT_EQ(AppleScript::shellScriptSource("ls", false), "do shell script \"ls\"");
    // With privileges, the script gains " with administrator privileges" after two spaces, as the
    // expected text shows.
    EXPECT_EQ(AppleScript::shellScriptSource("ls", true), "do shell script \"ls\"  with administrator privileges");
    auto app = Url::fileURLWithPath("/usr/bin/editor", false);
    auto file = Url::fileURLWithPath("/tmp/a.txt", false);
    EXPECT_EQ(AppleScript::openSource(app, file, true),
        "tell application \"/usr/bin/editor\"\n    activate\n    open POSIX file \"/tmp/a.txt\"\nend tell");
    EXPECT_EQ(AppleScript::openSource(app, file, false),
        "tell application \"/usr/bin/editor\"\n    activate\n    open file \"/tmp/a.txt\"\nend tell");
    EXPECT_EQ(AppleScript::authRemoveCommand(file), "rm -rf -- '/tmp/a.txt'");
    // quoted escapes the double quote, the backslash and the line feed. shellQuoted closes the
    // single-quoted word, adds an escaped quote and reopens the word.
    EXPECT_EQ(AppleScript::quoted("a\"b\\c\nd"), "\"a\\\"b\\\\c\\nd\"");
    EXPECT_EQ(AppleScript::shellQuoted("it's"), "'it'\\''s'");
    EXPECT_EQ(AppleScript::errorCodeFromRawValue(-128), AppleScript::ErrorCode::userCanceledErr);
    // Only known raw values map to an ErrorCode, so -127 gives nothing.
    EXPECT_FALSE(AppleScript::errorCodeFromRawValue(-127));
}

TEST_F(AppleScriptTest, ShellScriptsRunAndHostileTextComesThroughUnchanged)
{
    // Each name is written with a line feed through two shell-quoted words. The check after the
    // loop shows that no part of any name ran as a command in the working directory.
    for (const auto& name : hostileNames) {
        SCOPED_TRACE(name);
        auto target = folder.path() / "out.txt";
        std::string text = name + "\nsecond line";
        AppleScript::execute(
            "printf '%s' " + AppleScript::shellQuoted(text) + " > " + AppleScript::shellQuoted(target.string()), false)
            .get();
        EXPECT_EQ(read(target), text);
    }
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(AppleScriptTest, OpeningHandsTheExactPathToTheApplication)
{
    for (const auto& name : hostileNames) {
        SCOPED_TRACE(name);
        // The file name carries a line feed as well, so the whole path must reach the application
        // as one argument.
        auto file = folder.path() / (name + "\nline");
        // touch stands in for the application: it makes exactly the file it is given.
        AppleScript::open(
            Url::fileURLWithPath("/usr/bin/touch", false), Url::fileURLWithPath(file.string(), false), true)
            .get();
        // open can return before the application has acted, so the test runs the main loop until
        // the file appears.
        ASSERT_TRUE(platform::test::spinMainLoopUntil([&] { return fs::exists(file); }));
    }
    // Only those files, nothing made by a broken-out command.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()),
        static_cast<long>(std::size(hostileNames)));
}

TEST_F(AppleScriptTest, FailuresAndCancellation)
{
    try {
        AppleScript::execute("display dialog \"hello\"").get();
        FAIL() << "an unknown script ran";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.localizedDescription(), "There was an error");
    }

    // A failing command reports what it wrote.
    try {
        AppleScript::execute("echo broken >&2; exit 3", false).get();
        FAIL() << "a failing command succeeded";
    } catch (const platform::Error& error) {
        // The error's description is what the command wrote to standard error, here "broken".
        EXPECT_EQ(error.localizedDescription(), "broken");
    }

    runner.dismiss = true;
    log.clear();
    // A dismissed authentication is not thrown: the call completes and the code -128 is logged.
    // The runner was still asked to run the command through /bin/sh -c.
    EXPECT_NO_THROW(AppleScript::execute("ls", true).get());
    EXPECT_TRUE(log.contains("-128"));
    EXPECT_EQ(runner.lastArguments, (std::vector<std::string> { "/bin/sh", "-c", "ls" }));
}

TEST_F(AppleScriptTest, PrivilegedMoveReplacesTheDestinationOnlyOnceTheSourceHasMoved)
{
    for (const auto& name : hostileNames) {
        SCOPED_TRACE(name);
        // The bystander file shows that neither the move nor the removal touches a neighbouring
        // item.
        auto source = folder.write("src " + name, "new");
        auto destination = folder.write("dst " + name, "old");
        auto bystander = folder.write("bystander", "keep");

        // A missing source: the move fails and the destination stays.
        EXPECT_THROW(AppleScript::authMoveItem(
                         Url::fileURLWithPath(source + ".missing", false), Url::fileURLWithPath(destination, false))
                         .get(),
            platform::Error);
        EXPECT_EQ(read(destination), "old");

        AppleScript::authMoveItem(Url::fileURLWithPath(source, false), Url::fileURLWithPath(destination, false)).get();
        EXPECT_EQ(read(destination), "new");
        EXPECT_FALSE(fs::exists(source));
        EXPECT_EQ(read(bystander), "keep");

        AppleScript::authRemoveItem(Url::fileURLWithPath(destination, false)).get();
        EXPECT_FALSE(fs::exists(destination));
        EXPECT_EQ(read(bystander), "keep");
        // No temporary item is left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
        // The bystander is removed, so the next name starts from an empty folder, which the count
        // check above relies on.
        fs::remove(bystander);
    }
}

TEST_F(AppleScriptTest, PrivilegedHelpersRefuseLineFeedsInPaths)
{
    auto unsafe = Url::fileURLWithPath(folder / "a\nb", false);
    auto safe = Url::fileURLWithPath(folder / "c", false);
    // Both calls throw before the runner is reached, which is why its recorded arguments stay
    // empty.
    EXPECT_THROW(AppleScript::authRemoveItem(unsafe).get(), platform::Error);
    EXPECT_THROW(AppleScript::authMoveItem(safe, unsafe).get(), platform::Error);
    EXPECT_TRUE(runner.lastArguments.empty());
}
