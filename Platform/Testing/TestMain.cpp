// The main function of every test executable.
#include <gmock/gmock.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Interface tests draw offscreen; no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
