#pragma once

#include "zutillora_global.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace tillora {

// The log of the farm calls that sessions refuse (rows outside the login's farm): one error line
// per refused call, with the login, the operation and how many rows the call named. At most a
// number of lines go to the log in each window of time (for the sessions' log, instance:
// LinesPerWindow in WindowSeconds); refusals beyond that are counted, and the count goes to the
// log in one line when the window ends (written by a thread of the log's own, which runs only
// while a count waits), when flush is called (the server's stop) or when the log ends, so that a
// flood of refused calls cannot fill the disk and leaves its trace all the same. Safe for any
// thread.
class ZUTILLORA_EXPORT ZuRefusalLog
{
public:
    static const int LinesPerWindow = 20;
    static const int WindowSeconds = 60;

    // The one the sessions write to, with the bounds above.
    static ZuRefusalLog &instance();

    // At most linesPerWindow lines in each window.
    ZuRefusalLog(int linesPerWindow, std::chrono::milliseconds window);
    ZuRefusalLog(const ZuRefusalLog &) = delete;
    ZuRefusalLog &operator=(const ZuRefusalLog &) = delete;
    // Writes the count of what was left out.
    ~ZuRefusalLog();

    // Logs (or counts) the refusal of operation, called by login with rows rows.
    void refused(const std::string &login, const char *operation, std::size_t rows);
    // Ends the window now: writes the count of what was left out, if anything was.
    void flush();

private:
    // The thread's loop: writes the count once its window has ended, while one waits.
    void watch();
    // Ends the window under the lock; the count of what was left out, for writing after the lock.
    unsigned long long endWindow();
    static void writeLeftOut(unsigned long long leftOut);

    const int m_linesPerWindow;
    const std::chrono::milliseconds m_window;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::chrono::steady_clock::time_point m_windowStart;
    int m_written = 0;
    unsigned long long m_leftOut = 0;
    // The thread that writes the count when the window ends; it runs while watching is set.
    std::thread m_watcher;
    bool m_watching = false;
    bool m_ending = false;
};

} // namespace tillora
