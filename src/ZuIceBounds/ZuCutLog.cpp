/*
 * Limits the warnings about closed connections by keeping one window per reason, all behind one
 * mutex. A report outside its window is written and opens a new one; a report inside it only adds
 * to the window's counts. Those counts become a summary line at the next report after the window
 * has run out, or in flush, whichever comes first. Lines are built under the mutex but written
 * after its release, as write locks it again.
 */
#include "ZuCutLog.h"

#include <Ice/Ice.h>

#include <algorithm>
#include <vector>

namespace zuicebounds {

namespace {

IceUtil::Time Now()
{
    return IceUtil::Time::now(IceUtil::Time::Monotonic);
}

} // namespace

// The caller holds m_mutex, has checked that leftOut is above 0, and sets opened itself.
std::string ZuCutLog::leftOutLocked(Window &window)
{
    std::string line = "closed " + std::to_string(window.leftOut) + " more connection"
                       + (window.leftOut == 1 ? "" : "s") + " in the last second";
    // Stable, so addresses with equal counts stay in the order first seen. With counts A 5, B 3, C
    // 2, D 1 and E 1 the line reads "closed 12 more connections in the last second, from A (5), B
    // (3), C (2) and 2 other addresses", then the why.
    std::stable_sort(window.addresses.begin(), window.addresses.end(),
                     [](const std::pair<std::string, int> &a, const std::pair<std::string, int> &b) {
                         return a.second > b.second;
                     });
    const int named = std::min<int>(NamedAddresses, int(window.addresses.size()));
    for (int i = 0; i < named; ++i) {
        line += (i == 0 ? ", from " : ", ") + window.addresses[std::size_t(i)].first + " ("
                + std::to_string(window.addresses[std::size_t(i)].second) + ")";
    }
    const int others = int(window.addresses.size()) - named;
    // The list is full here: 64 addresses less 3 named leaves 61, and one or more came unlisted,
    // hence "at least 62".
    if (window.moreAddresses)
        line += " and at least " + std::to_string(others + 1) + " other addresses";
    else if (others > 0)
        line += " and " + std::to_string(others) + " other address" + (others == 1 ? "" : "es");
    window.leftOut = 0;
    window.addresses.clear();
    window.moreAddresses = false;
    return line + ": " + window.why;
}

void ZuCutLog::setLogger(const Ice::LoggerPtr &logger)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logger = logger;
}

void ZuCutLog::report(Reason reason, const std::string &peer, const std::string &address, const std::string &where,
                      const std::string &why)
{
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Window &window = m_windows[std::size_t(reason)];
        const IceUtil::Time now = Now();
        // A default Time means no line was written for this reason yet, so its first report goes
        // straight out.
        if (window.opened != IceUtil::Time() && now - window.opened < IceUtil::Time::milliSeconds(WindowMs)) {
            ++window.leftOut;
            // The latest why replaces the one before; the summary gives it for the whole count.
            window.why = why;
            const auto known = std::find_if(window.addresses.begin(), window.addresses.end(),
                                            [&address](const std::pair<std::string, int> &entry) {
                                                return entry.first == address;
                                            });
            if (known != window.addresses.end())
                ++known->second;
            else if (int(window.addresses.size()) < MaxAddresses)
                window.addresses.emplace_back(address, 1);
            else
                window.moreAddresses = true;
            return;
        }
        if (window.leftOut > 0)
            lines.push_back(leftOutLocked(window));
        window.opened = now;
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
            lines.push_back(leftOutLocked(window));
            // The summary takes up the new window's line: a connection closed within the next
            // second is counted, not written.
            window.opened = now;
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
        // The copied handle keeps the logger alive if setLogger replaces it during the call, and
        // reports need not wait for a slow logger.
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
