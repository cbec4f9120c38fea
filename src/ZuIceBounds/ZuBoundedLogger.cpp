/*
 * Passes log entries on to another Ice logger, but only LinesPerWindow of each kind (warning,
 * error, trace) per time window. What exceeds that is counted, and one summary line stands for it.
 * Entries go through write, which decides under the mutex of the shared windows and calls the
 * inner logger after releasing it. A summary comes out with the first entry after its window is
 * over, or through flush if no such entry has come yet.
 */
#include "ZuBoundedLogger.h"

#include <Ice/Ice.h>

namespace zuicebounds {

namespace {

IceUtil::Time Now()
{
    return IceUtil::Time::now(IceUtil::Time::Monotonic);
}

std::string FirstLine(const std::string &text)
{
    return text.substr(0, text.find('\n'));
}

// Indexed by Kind: the order here must follow that enum's values.
const char *const KindNames[] = {"warnings", "errors", "traces"};

} // namespace

ZuBoundedLogger::ZuBoundedLogger(const Ice::LoggerPtr &inner)
    : ZuBoundedLogger(inner, std::make_shared<Windows>())
{
}

// A null inner falls back to Ice's process logger, so m_inner can be used unchecked.
ZuBoundedLogger::ZuBoundedLogger(const Ice::LoggerPtr &inner, const std::shared_ptr<Windows> &windows)
    : m_inner(inner ? inner : Ice::getProcessLogger())
    , m_windows(windows)
{
}

// Not bounded: printed messages take no place in a window and are never left out.
void ZuBoundedLogger::print(const std::string &message)
{
    m_inner->print(message);
}

void ZuBoundedLogger::trace(const std::string &category, const std::string &message)
{
    write(Trace, category, message);
}

void ZuBoundedLogger::warning(const std::string &message)
{
    write(Warning, std::string(), message);
}

void ZuBoundedLogger::error(const std::string &message)
{
    write(Error, std::string(), message);
}

std::string ZuBoundedLogger::getPrefix()
{
    return m_inner->getPrefix();
}

Ice::LoggerPtr ZuBoundedLogger::cloneWithPrefix(const std::string &prefix)
{
    // The clone shares the windows, so a flood spread over several prefixes still gets one
    // allowance per kind.
    return new ZuBoundedLogger(m_inner->cloneWithPrefix(prefix), m_windows);
}

// Call with the windows' mutex held. It resets the count, so each omission is reported once; the
// category stays for the caller to read.
std::string ZuBoundedLogger::leftOutLocked(Kind kind, Window &window)
{
    const std::string line = "left out " + std::to_string(window.leftOut) + " more " + KindNames[kind]
                             + " in the last second, the last: " + window.last;
    window.leftOut = 0;
    window.last.clear();
    return line;
}

bool ZuBoundedLogger::admitLocked(Kind kind, const std::string &category, const std::string &message,
                                  const IceUtil::Time &now, std::string *leftOut, std::string *leftOutCategory)
{
    Window &window = m_windows->windows[kind];
    // A default time means that no window is open. Windows start with an entry, not on a fixed
    // beat.
    if (window.opened == IceUtil::Time() || now - window.opened >= IceUtil::Time::milliSeconds(WindowMs)) {
        if (window.leftOut > 0) {
            *leftOutCategory = window.category;
            *leftOut = leftOutLocked(kind, window);
        }
        window.opened = now;
        window.written = 0;
    }
    if (window.written < LinesPerWindow) {
        ++window.written;
        return true;
    }
    ++window.leftOut;
    window.category = category;
    window.last = FirstLine(message);
    return false;
}

void ZuBoundedLogger::write(Kind kind, const std::string &category, const std::string &message)
{
    std::string leftOut;
    std::string leftOutCategory;
    bool admitted = false;
    {
        std::lock_guard<std::mutex> lock(m_windows->mutex);
        admitted = admitLocked(kind, category, message, Now(), &leftOut, &leftOutCategory);
    }
    const auto put = [this, kind](const std::string &entryCategory, const std::string &text) {
        switch (kind) {
        case Warning:
            m_inner->warning(text);
            break;
        case Error:
            m_inner->error(text);
            break;
        default:
            m_inner->trace(entryCategory, text);
            break;
        }
    };
    // The summary goes first, as it tells of entries older than this one. It is not counted in the
    // new window.
    if (!leftOut.empty())
        put(leftOutCategory, leftOut);
    if (admitted)
        put(category, message);
}

void ZuBoundedLogger::flush()
{
    std::array<std::string, KindCount> leftOut;
    std::array<std::string, KindCount> categories;
    {
        std::lock_guard<std::mutex> lock(m_windows->mutex);
        const IceUtil::Time now = Now();
        for (int kind = 0; kind < KindCount; ++kind) {
            Window &window = m_windows->windows[kind];
            // A window still running is skipped, since it may leave out more; its summary waits
            // for a later flush or entry.
            if (window.leftOut == 0 || now - window.opened < IceUtil::Time::milliSeconds(WindowMs))
                continue;
            categories[kind] = window.category;
            leftOut[kind] = leftOutLocked(Kind(kind), window);
            // The next entry opens a window of its own.
            window.opened = IceUtil::Time();
        }
    }
    if (!leftOut[Warning].empty())
        m_inner->warning(leftOut[Warning]);
    if (!leftOut[Error].empty())
        m_inner->error(leftOut[Error]);
    if (!leftOut[Trace].empty())
        m_inner->trace(categories[Trace], leftOut[Trace]);
}

} // namespace zuicebounds
