#pragma once

#include "zuice_global.h"
#include "ZuBoundedLogText.h"

#include <Ice/Logger.h>

#include <mutex>
#include <string>

// The logger of every Ice client and server of the session base. Each message is kept in one text
// (each entry followed by CR LF, oldest first) that the bases hand out through getLog, and passed
// on to the suite's log (kind 0). A server installs it as the Ice logger of its communicator, so
// Ice's own warnings and traces land in it too. The text keeps everything up to the server's
// "Ready to receive requests." and the newest 1 MiB after it (zulog::ZuBoundedLogText). Safe for any thread.
class ZUICE_EXPORT LogI : public Ice::Logger
{
public:
    // The entry a server writes once it serves; the text before it is never dropped.
    static const char *const ReadyText;

    LogI();
    LogI(const LogI &other);
    LogI &operator=(const LogI &other);
    ~LogI() override;

    // The text with every line feed turned into CR LF and two spaces.
    void print(const std::string &text) override;
    // "[ category: text ]", line feeds turned as in print.
    void trace(const std::string &category, const std::string &text) override;
    // "warning: " / "error: " before the text, line feeds left as they are.
    void warning(const std::string &text) override;
    void error(const std::string &text) override;
    // Prefixes are not used: the prefix is empty and a clone is this same logger.
    std::string getPrefix() override;
    Ice::LoggerPtr cloneWithPrefix(const std::string &prefix) override;

    // The one way in: appends the text and CR LF, then writes the text to the suite's log.
    void message(const std::string &text);
    // A copy of the kept text.
    std::string GetBuffer() const;

    // Each line feed replaced by CR LF and two spaces; carriage returns already there stay.
    static std::string IndentLines(const std::string &text);

private:
    zulog::ZuBoundedLogText copyOfBuffer() const;

    mutable std::mutex m_mutex;
    zulog::ZuBoundedLogText m_buffer;
};

typedef IceUtil::Handle<LogI> LogIPtr;
