#pragma once

#include <chrono>

namespace platform::test {

// Brings the background work of a test program to rest before it returns from main, as the
// program people run does (finishBackgroundWork). Work still running after `patience` fails the
// program instead of ending it quietly with the tests' result: a worker that never returns is a fault
// of the code under test, and ending without the leak check would hide it. Each such worker's label
// and stack go to standard error, then the process ends with status 1.
void finishTestProgram(int result, std::chrono::milliseconds patience = std::chrono::seconds(5));

} // namespace platform::test
