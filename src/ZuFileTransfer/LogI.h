#pragma once

#include "zufiletransfer_global.h"

#include <Ice/Logger.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace zulog {
class ZuBoundedLogText;
}

namespace zuft {

// The Ice logger of the file service: collects everything in one text that its owner hands out
// (getLog) and that the factories copy into ZuFileTransfer::message on failure. It writes nowhere
// else. Every entry ends with CR LF. The text keeps everything up to the server's "Ready to
// receive requests." and the newest 1 MiB of entries after it (zulog::ZuBoundedLogText), so no
// peer can grow it without end. Safe to use from any thread.
class ZUFILETRANSFER_EXPORT LogI : public Ice::Logger
{
public:
    LogI();
    // A logger that keeps at most limit bytes of entries after the start-up.
    explicit LogI(std::size_t limit);
    ~LogI() override;

    // The message, each line feed turned into CR LF and two spaces.
    void print(const std::string &message) override;
    // "[ category: message ]", line feeds turned as in print.
    void trace(const std::string &category, const std::string &message) override;
    // "warning: " / "error: " before the message, line feeds left as they are.
    void warning(const std::string &message) override;
    void error(const std::string &message) override;
    // Prefixes are dropped: the prefix is empty and a clone is this same logger.
    std::string getPrefix() override;
    Ice::LoggerPtr cloneWithPrefix(const std::string &prefix) override;

    // The raw sink: appends text and CR LF.
    void message(const std::string &text);
    // A copy of the text kept.
    std::string text() const;

    // Each "\n" replaced by "\r\n  " (an existing CR before it stays).
    static std::string IndentLines(const std::string &text);

private:
    mutable std::mutex _mutex;
    const std::unique_ptr<zulog::ZuBoundedLogText> _text;
};

typedef IceUtil::Handle<LogI> LogIPtr;

} // namespace zuft
