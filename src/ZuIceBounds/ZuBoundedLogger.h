#pragma once

#include <Ice/Logger.h>
#include <IceUtil/Time.h>

#include <array>
#include <memory>
#include <mutex>
#include <string>

namespace zuicebounds {

// The logger a bounded server's communicator writes through, in front of the server's own: what
// peers can make Ice write (a dispatch warning for every request that fails, however small,
// connection warnings, errors, traces) comes to a few entries a second at most, however many
// requests and connections cause it. Of each kind (warnings, errors, traces) the first
// LinesPerWindow entries of each second go to the server's logger whole; the others are counted,
// and one entry tells how many were left out, with the first line of the last of them, once the
// second is over (on the next entry of that kind, or on flush). What the program prints goes
// through as it is: no peer makes the server print.
//
// The clones Ice makes with a prefix share the counts.
class ZuBoundedLogger : public Ice::Logger
{
public:
    explicit ZuBoundedLogger(const Ice::LoggerPtr &inner);

    void print(const std::string &message) override;
    void trace(const std::string &category, const std::string &message) override;
    void warning(const std::string &message) override;
    void error(const std::string &message) override;
    std::string getPrefix() override;
    Ice::LoggerPtr cloneWithPrefix(const std::string &prefix) override;

    // The server's own logger.
    Ice::LoggerPtr inner() const { return m_inner; }
    // Writes the count of what the last second left out, for each kind whose second is over.
    void flush();

    static constexpr int LinesPerWindow = 2;
    static constexpr int WindowMs = 1000;

private:
    enum Kind { Warning, Error, Trace, KindCount };
    struct Window
    {
        IceUtil::Time opened;
        int written = 0;
        int leftOut = 0;
        std::string category;
        std::string last;
    };
    struct Windows
    {
        std::mutex mutex;
        std::array<Window, KindCount> windows;
    };

    ZuBoundedLogger(const Ice::LoggerPtr &inner, const std::shared_ptr<Windows> &windows);
    // Whether an entry of kind may be written now; *leftOut gets the count to write first, with
    // what it says, when a second with entries left out is over. Under m_windows->mutex.
    bool admitLocked(Kind kind, const std::string &category, const std::string &message, const IceUtil::Time &now,
                     std::string *leftOut, std::string *leftOutCategory);
    void write(Kind kind, const std::string &category, const std::string &message);
    static std::string leftOutLocked(Kind kind, Window &window);

    const Ice::LoggerPtr m_inner;
    const std::shared_ptr<Windows> m_windows;
};

typedef IceInternal::Handle<ZuBoundedLogger> ZuBoundedLoggerPtr;

} // namespace zuicebounds
