#include "ZuRefusalLog.h"

#include "ZuLog.h"
#include "ZuLogWriter.h"

#include <algorithm>
#include <utility>

namespace tillora {

ZuRefusalLog &ZuRefusalLog::instance()
{
    static ZuRefusalLog log(LinesPerWindow, std::chrono::seconds(WindowSeconds));
    return log;
}

ZuRefusalLog::ZuRefusalLog(int linesPerWindow, std::chrono::milliseconds window)
    : m_linesPerWindow(std::max(1, linesPerWindow))
    , m_window(window)
{
    // Made first, the log's writer goes after this log: the count written at its end has a place
    // to go, at the process's end too.
    zulog::ZuLogWriter::instance();
}

ZuRefusalLog::~ZuRefusalLog()
{
    unsigned long long leftOut = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
        leftOut = endWindow();
    }
    m_wake.notify_all();
    if (m_watcher.joinable())
        m_watcher.join();
    writeLeftOut(leftOut);
}

void ZuRefusalLog::refused(const std::string &login, const char *operation, std::size_t rows)
{
    unsigned long long leftOut = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        if (m_written == 0 || now - m_windowStart >= m_window) {
            leftOut = endWindow();
            m_windowStart = now;
        }
        if (m_written >= m_linesPerWindow) {
            ++m_leftOut;
            if (!m_watching && !m_ending) {
                // A thread that left its loop has cleared watching under this lock and only
                // returns: joining it here waits for nothing else.
                if (m_watcher.joinable())
                    m_watcher.join();
                m_watching = true;
                m_watcher = std::thread([this] { watch(); });
            }
            return;
        }
        ++m_written;
    }
    // Written outside the lock: the log may be slow.
    writeLeftOut(leftOut);
    // "Call refused: <operation> of login "<login>" with <rows> row(s) outside the login's farm".
    ZU_LOG(zulog::KindError, "调用被拒绝：登录“%s”的 %s（%zu 行）不属于该登录的农场", login.c_str(), operation, rows);
}

void ZuRefusalLog::flush()
{
    unsigned long long leftOut = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        leftOut = endWindow();
    }
    m_wake.notify_all();
    writeLeftOut(leftOut);
}

void ZuRefusalLog::watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A refusal of a later window or flush may take the count first; then nothing waits.
    while (m_leftOut > 0 && !m_ending) {
        const auto end = m_windowStart + m_window;
        if (std::chrono::steady_clock::now() < end) {
            m_wake.wait_until(lock, end);
            continue;
        }
        const unsigned long long leftOut = endWindow();
        lock.unlock();
        writeLeftOut(leftOut);
        lock.lock();
    }
    m_watching = false;
}

unsigned long long ZuRefusalLog::endWindow()
{
    // The next refusal opens a window of its own.
    m_written = 0;
    return std::exchange(m_leftOut, 0);
}

void ZuRefusalLog::writeLeftOut(unsigned long long leftOut)
{
    // "N more refused calls were not logged".
    if (leftOut > 0)
        ZU_LOG(zulog::KindError, "另有 %llu 次被拒绝的调用未记入日志", leftOut);
}

} // namespace tillora
