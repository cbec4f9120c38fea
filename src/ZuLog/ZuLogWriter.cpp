/*
 * Delivers each log message to an installed handler or, without one, to the file of its kind and
 * day, then to the optional line copy and stderr. Apart from converting the file name, write runs
 * under one mutex, which setHandler and setLineCopy take too. That mutex is not recursive, so a
 * handler or line copy must not log or replace itself from inside its call.
 */
#include "ZuLogWriter.h"

#include <QDateTime>
#include <QDir>
#include <QThread>

#include <cstdio>

namespace zulog {

namespace {
int slotOf(FileKind kind)
{
    const int k = int(kind);
    // A kind outside 0 to 2 shares slot 2 with KindError, which keeps the index inside the
    // three-element arrays.
    return (k >= 0 && k < 3) ? k : 2;
}
} // namespace

ZuLogWriter &ZuLogWriter::instance()
{
    static ZuLogWriter writer;
    return writer;
}

ZuLogWriter::ZuLogWriter()
    : m_toStderr(StderrCopyWanted(qgetenv("ZU_LOG_STDERR")))
{
}

bool ZuLogWriter::StderrCopyWanted(const QByteArray &setting)
{
    const QByteArray value = setting.trimmed().toLower();
    return !value.isEmpty() && value != "0" && value != "false" && value != "no" && value != "off";
}

ZuLogWriter::~ZuLogWriter() = default;

QString ZuLogWriter::logFolder() const
{
    const QString folder = qEnvironmentVariable("ZU_LOG_DIR");
    return folder.isEmpty() ? QDir::current().filePath(QStringLiteral("log")) : folder;
}

ZuLogWriter::Handler ZuLogWriter::setHandler(Handler handler)
{
    QMutexLocker locker(&m_mutex);
    Handler previous = std::move(m_handler);
    m_handler = std::move(handler);
    return previous;
}

ZuLogWriter::LineCopy ZuLogWriter::setLineCopy(LineCopy copy)
{
    QMutexLocker locker(&m_mutex);
    LineCopy previous = std::move(m_lineCopy);
    m_lineCopy = std::move(copy);
    return previous;
}

QFile *ZuLogWriter::fileFor(FileKind kind)
{
    const int slot = slotOf(kind);
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // The open file is reused until the local date changes, so the first message after midnight
    // opens a new one.
    if (m_files[slot] && m_fileDays[slot] == day)
        return m_files[slot].get();

    const QString folder = logFolder();
    QDir().mkpath(folder);
    auto file = std::make_unique<QFile>(
        QDir(folder).filePath(QStringLiteral("zulog_%1_%2.log").arg(QString::number(slot), day)));
    // On failure the slot keeps its former file and day, so the next message tries to open again.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return nullptr;
    m_files[slot] = std::move(file);
    m_fileDays[slot] = day;
    return m_files[slot].get();
}

void ZuLogWriter::write(FileKind kind, const char *sourceFile, int line, const QString &message)
{
    const QString file = QString::fromUtf8(sourceFile ? sourceFile : "");
    QMutexLocker locker(&m_mutex);
    if (m_handler) {
        m_handler(kind, file, line, message);
        // A handler takes the place of all outputs, the line copy and stderr included.
        return;
    }

    // One arg call for all parts: a "%" in the file name or the message stays as it is.
    const QByteArray text = QStringLiteral("%1 [%2] %3:%4 %5\n")
                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                                     QString::number(quintptr(QThread::currentThreadId()), 16), file,
                                     QString::number(line), message)
                                .toUtf8();
    if (QFile *out = fileFor(kind)) {
        out->write(text);
        out->flush();
    }
    if (m_lineCopy)
        m_lineCopy(text);
    if (m_toStderr) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fflush(stderr);
    }
}

} // namespace zulog
