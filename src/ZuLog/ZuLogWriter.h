#pragma once

#include "zulog_global.h"
#include "ZuLog.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

namespace zulog {

// The process-wide sink behind ZuToQt. Each kind has its own file,
// "<log folder>/zulog_<kind>_<yyyyMMdd>.log", appended one whole line per message under one
// mutex, so messages from many threads never interleave. The folder is $ZU_LOG_DIR, or "log"
// under the current folder. With $ZU_LOG_STDERR set to anything but "", "0", "false", "no" or
// "off", lines are also copied to stderr.
class ZULOG_EXPORT ZuLogWriter
{
public:
    using Handler = std::function<void(FileKind kind, const QString &file, int line, const QString &message)>;

    static ZuLogWriter &instance();

    void write(FileKind kind, const char *sourceFile, int line, const QString &message);

    // Replaces the file output by a handler (tests capture messages this way); an empty
    // handler restores the files. Returns the previous handler.
    Handler setHandler(Handler handler);

    // Also hands every line written to the files, as written (its end included), to copy: under
    // the writer's lock, so lines of all kinds reach it in the order they are written. An empty
    // copy ends it. Returns the previous copy.
    using LineCopy = std::function<void(const QByteArray &line)>;
    LineCopy setLineCopy(LineCopy copy);

    QString logFolder() const;

    // Whether a value of $ZU_LOG_STDERR asks for the copy to stderr.
    static bool StderrCopyWanted(const QByteArray &setting);

private:
    ZuLogWriter();
    ~ZuLogWriter();
    QFile *fileFor(FileKind kind);

    mutable QMutex m_mutex;
    Handler m_handler;
    LineCopy m_lineCopy;
    std::unique_ptr<QFile> m_files[3];
    QString m_fileDays[3];
    bool m_toStderr;
};

} // namespace zulog
