#pragma once

#include <functional>

namespace platform::qt {

// The display server going away (the X server stopped, the session ended). The toolkit, finding its
// X connection broken, ends the process at once from inside its loop, under threads that still run.
// Every way below that sees the break leads to one place, which says so in one line, keeps the
// application object to the process's end and has the run-loop driver leave every loop, so that the
// program ends through its usual finish. Which way covers which case:
//  - the connection's watch, a GLib source looked at before the toolkit's own at each turn of the
//    main thread's loop: a break found between two turns, the usual case. Once it is ready, the
//    toolkit's X source is never dispatched again;
//  - the events' watch, an application event filter put in front of the others before each turn of
//    any loop: a break found as the toolkit hands on, within one turn, the events it read before it
//    (a drag's filter would ask the broken connection about a pointer move). What the display sent
//    is dropped from then on, and the loops are left as above;
//  - the answer to where the pointer is (libxcb's xcb_query_pointer_reply, replaced for the toolkit
//    too), not given since the display went while the question was on its way: a drag asks it at
//    each move, after every look above, and would go on without it. The finding call does not go on,
//    as below;
//  - Xlib's I/O error handler, with an exit handler that returns: an Xlib call, on any thread, that
//    finds the connection broken first. Xlib would end the process; returning from it, the call and
//    those after it fail, some by crashing on the request Xlib then refuses (a window made while the
//    program starts sets its title so). The finding call does not go on: as below. Found after the
//    watch, while the program ends through its finish, the call fails;
//  - the toolkit's warning "The X11 connection broke", written just before it ends the process
//    itself. Nothing else sees these cases: its own X source finds the break in the turn whose look
//    by the watch came just before the break; its loop runs without GLib (QT_NO_GLIB), where the
//    watch never runs; the application object is being made, before the watch and the Xlib handlers
//    are in place (the toolkit's own Xlib handler warns so). That turn cannot be left: on the main
//    thread the program's end (setEnd) runs in place; another thread wakes the main thread and waits
//    for that end, at most the finish's patience: it may hold Xlib's lock on the display, on which the
//    end could wait for good, so the process then ends at once with displayLostExitStatus.
// The break inside the making of the application object itself is the toolkit's alone: its own code
// may crash on the replies it no longer gets before any warning.
class DisplayWatch final {
public:
    // Reads the toolkit's warnings from now on. Before the application object is made, where it can
    // be; main thread only.
    static void watchToolkitMessages();
    // Watches the application object's X connection; `leaveLoops` runs on the main thread once the
    // display is found gone. Once, once the application object exists; main thread only.
    static void watchConnection(std::function<void()> leaveLoops);
    // Whether the display went away. Thread-safe.
    static bool lost();
    // What ends the program when the display is found gone inside a turn of the toolkit's loop: the
    // program's usual teardown, then exit; it does not return. Nothing: the toolkit ends the process.
    // Main thread only.
    static void setEnd(std::function<void()> end);
};

} // namespace platform::qt
