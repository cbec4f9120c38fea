#pragma once

// Ends the process at once with a code, from any thread: no destructor of a static object and no
// handler registered with atexit runs, so nothing is torn down under the threads that are still
// running (transfer threads, the update thread, the GUI). Log lines are written through to their
// files as they are logged, so everything logged before is kept. Used where the update road ends
// the process "at once": a failed download of the published configuration, too many failed
// downloads of update files.
class ZuProcessExit
{
public:
    [[noreturn]] static void Now(int code);
};
