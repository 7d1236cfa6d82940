#pragma once

namespace platform::test {

// For tests that need file permissions to hold, which they do not for the superuser.
// Returns true where the calling test should run its body: the process is not the superuser, or
// it is the child started below, which has dropped to the user "nobody". As the superuser it
// instead runs the current test alone in a child process of the same test program that drops to
// "nobody" first, records a failure when the child's run fails (with its output), and returns false.
//
//     if (!platform::test::runsUnprivileged())
//         return;
bool runsUnprivileged();

// Called by the test main before any test: in such a child, drops to "nobody" at once, so that
// the test's fixture is made by that user too. Gives false when the drop failed.
bool dropPrivilegesInChildRun();

} // namespace platform::test
