// The main function of every test executable.
#include "Platform/Testing/FinishTestProgram.hpp"
#include "Platform/Testing/Unprivileged.hpp"

#include <gmock/gmock.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (!platform::test::dropPrivilegesInChildRun()) {
        std::fprintf(stderr, "could not change to the user nobody\n");
        return 1;
    }
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A test may leave work running (a picture still loading when its view went away).
    platform::test::finishTestProgram(result);
    return result;
}
