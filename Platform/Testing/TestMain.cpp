// The main function of every test executable.
#include "Platform/Testing/Unprivileged.hpp"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!platform::test::dropPrivilegesInChildRun()) {
        std::fprintf(stderr, "could not change to the user nobody\n");
        return 1;
    }
    // Interface tests draw offscreen; no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
