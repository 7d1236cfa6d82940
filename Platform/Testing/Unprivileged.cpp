#include "Platform/Testing/Unprivileged.hpp"

#include "Platform/Testing/ChildProcess.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace platform::test {

namespace {

    constexpr const char* childVariable = "MUV_TEST_UNPRIVILEGED_CHILD";

    bool dropToNobody()
    {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody)
            return false;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            return false;
        // A changed user makes the process undumpable, which stops the leak checker from inspecting
        // its own threads at exit.
        ::prctl(PR_SET_DUMPABLE, 1);
        return ::geteuid() == nobody->pw_uid;
    }

} // namespace

bool dropPrivilegesInChildRun()
{
    if (!std::getenv(childVariable) || ::geteuid() != 0)
        return true;
    return dropToNobody();
}

bool runsUnprivileged()
{
    if (::geteuid() != 0)
        return true;
    // A child whose test main did not drop (a main of its own) must not start another child.
    if (std::getenv(childVariable)) {
        ADD_FAILURE() << "this test program's main does not drop to the user nobody";
        return false;
    }

    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    TestFolder output;
    auto log = output / "output.txt";
    bool ended = false;
    std::optional<int> status;
    {
        ScopedEnvironment child(childVariable, "1");
        ChildProcess process("/proc/self/exe", { "--gtest_filter=" + name }, log);
        if (!process.started()) {
            ADD_FAILURE() << "the unprivileged run of " << name << " could not start";
            return false;
        }
        ended = spinMainLoopUntil([&] { return process.hasExited(); }, 300);
        status = process.status();
    }
    std::ifstream stream(log);
    std::string text { std::istreambuf_iterator<char>(stream), {} };
    EXPECT_TRUE(ended) << name << " as nobody did not end in time:\n" << text;
    if (ended)
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << name << " failed as nobody:\n"
                                                                               << text;
    // A child that ran no test (it could not see the test) passes vacuously: make that a failure.
    EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << name << " ran no test as nobody:\n" << text;
    return false;
}

} // namespace platform::test
