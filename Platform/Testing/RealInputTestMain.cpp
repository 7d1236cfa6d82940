// The main function of the test executables that send real input: the X server comes up before the
// toolkit, which then talks to it instead of drawing offscreen.
#include "Platform/Testing/FinishTestProgram.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gmock/gmock.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    // Listing the tests (as the build does to register each with CTest) needs no X server.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!platform::test::RealDisplay::start())
        std::fprintf(stderr, "real-input tests skip: %s\n", platform::test::RealDisplay::unavailableReason().c_str());
    const int result = RUN_ALL_TESTS();
    // The application object is deleted there, and it still talks to the X server then.
    platform::test::finishTestProgram(result);
    platform::test::RealDisplay::stop();
    return result;
}
