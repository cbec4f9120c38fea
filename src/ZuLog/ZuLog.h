#pragma once

#include "zulog_global.h"

#include <QString>

namespace zulog {

// Selects the log a message goes to. Failures (failed statements, lost connections, script and
// I/O faults) are written with KindError; everything else with KindInfo or KindTrace.
enum FileKind {
    KindInfo = 0,
    KindTrace = 1,
    KindError = 2
};

// Formats one log message. Made per call site, together with a ZuToQt that receives the text.
class ZULOG_EXPORT ZuLog
{
public:
    explicit ZuLog(FileKind kind);
    ~ZuLog();

    FileKind Kind() const { return m_kind; }

    // printf-style formatting; %s takes UTF-8 text. With format false the format text is taken
    // as it is and the arguments are ignored. Outside text must always be an argument of "%s",
    // never the format itself.
    QString ToMessage(bool format, const char *fmt, ...) const
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;

private:
    FileKind m_kind;
};

} // namespace zulog

// Writes one message to the log of the given kind, with the caller's file and line.
#define ZU_LOG(kind, ...) \
    (::zulog::ZuToQt((kind), __FILE__, __LINE__) << ::zulog::ZuLog(kind).ToMessage(true, __VA_ARGS__))

#include "ZuToQt.h"
