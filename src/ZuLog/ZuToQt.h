#pragma once

#include "zulog_global.h"
#include "ZuLog.h"

#include <QString>

namespace zulog {

// Receives a formatted message and records it in the log of its kind with the source location.
// Never throws and reports nothing back.
class ZULOG_EXPORT ZuToQt
{
public:
    ZuToQt(FileKind kind, const char *sourceFile, int line);
    ~ZuToQt();

    ZuToQt &operator<<(const QString &message);

private:
    FileKind m_kind;
    const char *m_file;
    int m_line;
};

} // namespace zulog
