#pragma once

// What the updater tells a script that runs it (scripts/run-updater.sh). The program ends with
// exit code 3 whatever happened, and its log files hold the lines of every run (of other programs
// too, when ZU_LOG_DIR is shared), stamped by a clock that may go back: neither tells how this run
// ended. With ZU_UPDATER_REPORT naming a folder, the program writes there:
// - "lines": every line it logs, as its log files get it, in the order it logs them;
// - "outcome": one word, when the road ends in one of the ways a run ends well, "updated",
//   "current" (nothing newer), "paused" (by the publisher) or "declined" (by the user), or when
//   another instance runs in its folder, "busy". Without it the run did not end well.
// The variable is taken out of the environment at once: the programs that an update starts write
// nothing there.
class ZuRunReport
{
public:
    enum class Outcome { Updated, Current, Paused, Declined, Busy };

    // Takes ZU_UPDATER_REPORT, when set, and copies every line logged from now on. Called first.
    static void Begin();
    // Writes the outcome (nothing without ZU_UPDATER_REPORT).
    static void End(Outcome outcome);
};
