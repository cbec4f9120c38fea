#include "ZuRunReport.h"

#include "ZuLogWriter.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {

QString &ReportFolder()
{
    static QString folder;
    return folder;
}

const char *Word(ZuRunReport::Outcome outcome)
{
    switch (outcome) {
    case ZuRunReport::Outcome::Updated:
        return "updated\n";
    case ZuRunReport::Outcome::Current:
        return "current\n";
    case ZuRunReport::Outcome::Paused:
        return "paused\n";
    case ZuRunReport::Outcome::Declined:
        return "declined\n";
    case ZuRunReport::Outcome::Busy:
        return "busy\n";
    }
    return "";
}

} // namespace

void ZuRunReport::Begin()
{
    const QString folder = qEnvironmentVariable("ZU_UPDATER_REPORT");
    qunsetenv("ZU_UPDATER_REPORT");
    if (folder.isEmpty())
        return;
    // Named from where the program was started, before it enters its own folder.
    ReportFolder() = QDir(folder).absolutePath();
    auto lines = std::make_shared<QFile>(QDir(ReportFolder()).filePath(QStringLiteral("lines")));
    if (!lines->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    // The writer owns the file with the copy: it lives as long as lines may be logged.
    zulog::ZuLogWriter::instance().setLineCopy([lines](const QByteArray &line) { lines->write(line); });
}

void ZuRunReport::End(Outcome outcome)
{
    if (ReportFolder().isEmpty())
        return;
    QFile file(QDir(ReportFolder()).filePath(QStringLiteral("outcome")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(Word(outcome));
}
