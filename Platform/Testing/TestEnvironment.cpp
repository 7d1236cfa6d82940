// What every test program's process needs before its tests run, compiled in so that a program started
// by hand, or a program it starts, checks what a run under CTest checks. Settings already in the
// environment win.
#include <cstdlib>

// The sanitizers ask for these before main. Leaks are checked in every program; outside libraries
// that keep allocations for the life of the process are suppressed by name.
// intercept_tls_get_addr=0: the runtime of this compiler generation takes a dynamic TLS block that
// happens to sit at a certain page offset for an old glibc's block with a header, reads a bogus range
// from before it, and the leak check at exit then dies scanning it ("Tracer caught signal 11"), at
// random. Without the interception, dynamic TLS is not scanned for pointers.
extern "C" {

__attribute__((used, visibility("default"))) const char* __asan_default_options()
{
#ifdef MUV_WEB_ENGINE_TESTS
    // The browser engine's allocator frees with sized and mismatched deletes of its own.
    return "detect_leaks=1:intercept_tls_get_addr=0:new_delete_type_mismatch=0:alloc_dealloc_mismatch=0";
#else
    return "detect_leaks=1:intercept_tls_get_addr=0";
#endif
}

__attribute__((used, visibility("default"))) const char* __lsan_default_options()
{
    return "suppressions=" MUV_LEAK_SUPPRESSIONS ":print_suppressions=0";
}

// A race fails the program (exit code 66) after every test has run, so one run shows them all.
__attribute__((used, visibility("default"))) const char* __tsan_default_options()
{
    return "suppressions=" MUV_THREAD_SUPPRESSIONS ":second_deadlock_stack=1:history_size=4";
}
}

namespace {

// Programs a test starts (the main application's stand-in, a child run of the same program) read
// their settings from the environment.
const bool environmentSet = [] {
    setenv("ASAN_OPTIONS", __asan_default_options(), 0);
    setenv("LSAN_OPTIONS", __lsan_default_options(), 0);
    setenv("TSAN_OPTIONS", __tsan_default_options(), 0);
    // Interface tests draw offscreen unless a real-input main starts an X server of its own.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef MUV_WEB_ENGINE_TESTS
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
#endif
    return true;
}();

} // namespace
