#pragma once

#include "zutillora_global.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace tillora {

// The log of the farm calls that sessions refuse (rows outside the login's farm): one error line
// per refused call, with the login, the operation and how many rows the call named. At most a
// number of lines go to the log in each window of time (for the sessions' log, instance:
// LinesPerWindow in WindowSeconds); refusals beyond that are counted, and the first line of the
// next window tells how many were left out, so that a flood of refused calls cannot fill the
// disk. Safe for any thread.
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

    // Logs (or counts) the refusal of operation, called by login with rows rows.
    void refused(const std::string &login, const char *operation, std::size_t rows);

private:
    const int m_linesPerWindow;
    const std::chrono::milliseconds m_window;
    std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_windowStart;
    int m_written = 0;
    unsigned long long m_leftOut = 0;
};

} // namespace tillora
