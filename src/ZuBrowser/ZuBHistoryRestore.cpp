/*
 * Keeps keyed page addresses in a text file by reading all lines, changing the list in memory and
 * writing the whole list back. Inserting and erasing both run readLines, linesWithoutKey and
 * writeLines in that order, and stop when reading fails, so a file that could not be read is not
 * overwritten. Nothing is cached; each call starts from the file.
 */
#include "ZuBHistoryRestore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

void reportOpenFailure()
{
    qDebug() << "Can't open the file!";
}

} // namespace

QString ZuBHistoryRestore::filePath()
{
    // The folder is looked up on each call, so a change of the working folder leads to another
    // file.
    return QDir::currentPath() + QStringLiteral("/history.txt");
}

// The lines of the file without their line breaks; a missing file has none.
bool ZuBHistoryRestore::readLines(QStringList *lines)
{
    lines->clear();
    QFile file(filePath());
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        reportOpenFailure();
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    if (text.isEmpty())
        return true;
    *lines = text.split(QLatin1Char('\n'));
    // A closing line break makes split return one empty entry too many: "1,a\n2,b\n" gives three
    // parts. Without this step every rewrite would add a blank line.
    if (text.endsWith(QLatin1Char('\n')))
        lines->removeLast();
    for (QString &line : *lines)
        line.remove(QLatin1Char('\r'));
    return true;
}

bool ZuBHistoryRestore::writeLines(const QStringList &lines)
{
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        reportOpenFailure();
        return false;
    }
    QByteArray data;
    for (const QString &line : lines) {
        data += line.toUtf8();
        data += '\n';
    }
    // Until commit succeeds the old file stays in place, so a short write leaves the earlier
    // history whole.
    if (file.write(data) != data.size() || !file.commit()) {
        reportOpenFailure();
        return false;
    }
    return true;
}

QStringList ZuBHistoryRestore::linesWithoutKey(const QStringList &lines, qint64 key)
{
    const QString keyText = QString::number(key);
    QStringList kept;
    for (const QString &line : lines) {
        // The whole first field is compared: key 1 drops "1,a" but keeps "12,b".
        if (line.section(QLatin1Char(','), 0, 0) != keyText)
            kept.append(line);
    }
    return kept;
}

void ZuBHistoryRestore::erasureHistoryUrl(qint64 key)
{
    QStringList lines;
    if (readLines(&lines))
        writeLines(linesWithoutKey(lines, key));
}

void ZuBHistoryRestore::insertHistoryUrl(qint64 key, const QString &url)
{
    QStringList lines;
    if (!readLines(&lines))
        return;
    lines = linesWithoutKey(lines, key);
    QString address = url;
    // A line break inside the address would be read back as a second entry.
    address.remove(QLatin1Char('\r'));
    address.remove(QLatin1Char('\n'));
    lines.append(QString::number(key) + QLatin1Char(',') + address);
    writeLines(lines);
}

QStringList ZuBHistoryRestore::readAllUrl()
{
    QStringList lines;
    if (!readLines(&lines))
        return {};
    QStringList addresses;
    for (const QString &line : qAsConst(lines)) {
        const int comma = line.indexOf(QLatin1Char(','));
        // Only the first comma separates, so "7,a,b" gives "a,b".
        addresses.append(comma < 0 ? line : line.mid(comma + 1));
    }
    return addresses;
}

void ZuBHistoryRestore::clearAllUrl()
{
    QFile file(filePath());
    if (!file.exists())
        return;
    if (!file.resize(0))
        reportOpenFailure();
}
