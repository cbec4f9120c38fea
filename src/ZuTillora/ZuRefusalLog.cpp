#include "ZuRefusalLog.h"

#include "ZuLog.h"

#include <algorithm>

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
}

void ZuRefusalLog::refused(const std::string &login, const char *operation, std::size_t rows)
{
    unsigned long long leftOut = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        if (m_written == 0 || now - m_windowStart >= m_window) {
            m_windowStart = now;
            m_written = 0;
            leftOut = m_leftOut;
            m_leftOut = 0;
        }
        if (m_written >= m_linesPerWindow) {
            ++m_leftOut;
            return;
        }
        ++m_written;
    }
    // Written outside the lock: the log may be slow. "N more refused calls were not logged".
    if (leftOut > 0)
        ZU_LOG(zulog::KindError, "另有 %llu 次被拒绝的调用未记入日志", leftOut);
    // "Call refused: <operation> of login "<login>" with <rows> row(s) outside the login's farm".
    ZU_LOG(zulog::KindError, "调用被拒绝：登录“%s”的 %s（%zu 行）不属于该登录的农场", login.c_str(), operation, rows);
}

} // namespace tillora
