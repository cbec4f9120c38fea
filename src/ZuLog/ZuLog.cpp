/*
 * Turns a printf-style format and its arguments into the QString of one log message; a null format
 * gives a null string.
 */
#include "ZuLog.h"

#include <cstdarg>

namespace zulog {

ZuLog::ZuLog(FileKind kind)
    : m_kind(kind)
{
}

ZuLog::~ZuLog() = default;

QString ZuLog::ToMessage(bool format, const char *fmt, ...) const
{
    if (!fmt)
        return QString();
    if (!format)
        return QString::fromUtf8(fmt);

    va_list args;
    va_start(args, fmt);
    const QString text = QString::vasprintf(fmt, args);
    va_end(args);
    return text;
}

} // namespace zulog
