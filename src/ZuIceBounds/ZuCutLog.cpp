#include "ZuCutLog.h"

#include <Ice/Ice.h>

#include <vector>

namespace zuicebounds {

namespace {

IceUtil::Time Now()
{
    return IceUtil::Time::now(IceUtil::Time::Monotonic);
}

std::string LeftOut(int count, const std::string &why)
{
    return "closed " + std::to_string(count) + " more connection" + (count == 1 ? "" : "s") + " in the last second: "
           + why;
}

} // namespace

void ZuCutLog::setLogger(const Ice::LoggerPtr &logger)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logger = logger;
}

void ZuCutLog::report(Reason reason, const std::string &peer, const std::string &where, const std::string &why)
{
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Window &window = m_windows[std::size_t(reason)];
        const IceUtil::Time now = Now();
        if (window.opened != IceUtil::Time() && now - window.opened < IceUtil::Time::milliSeconds(WindowMs)) {
            ++window.leftOut;
            window.why = why;
            return;
        }
        if (window.leftOut > 0)
            lines.push_back(LeftOut(window.leftOut, window.why));
        window.opened = now;
        window.leftOut = 0;
        lines.push_back("closed the connection from " + peer + " to " + where + ": " + why);
    }
    for (const std::string &line : lines)
        write(line);
}

void ZuCutLog::flush()
{
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const IceUtil::Time now = Now();
        for (Window &window : m_windows) {
            if (window.leftOut == 0 || now - window.opened < IceUtil::Time::milliSeconds(WindowMs))
                continue;
            lines.push_back(LeftOut(window.leftOut, window.why));
            window.opened = now;
            window.leftOut = 0;
        }
    }
    for (const std::string &line : lines)
        write(line);
}

void ZuCutLog::write(const std::string &line)
{
    Ice::LoggerPtr logger;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        logger = m_logger;
    }
    if (!logger)
        logger = Ice::getProcessLogger();
    try {
        logger->warning(line);
    } catch (const Ice::LocalException &) {
        // The communicator is going: nobody reads its log any more.
    }
}

} // namespace zuicebounds
