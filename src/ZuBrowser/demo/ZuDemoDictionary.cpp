/*
 * Reads tab-separated lines into a hash and answers exact lookups of whole texts from it. The
 * static loader fills a hash that the caller owns and then gives to the constructor; from there on
 * the hash is const, so lookups take no lock.
 */
#include "ZuDemoDictionary.h"

#include <QFile>

bool ZuDemoDictionary::load(const QString &path, QHash<QString, QString> *entries, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    entries->clear();
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int tab = line.indexOf(QLatin1Char('\t'));
        // Position 0 is refused as well: a line that begins with a tab has no source text.
        if (tab <= 0) {
            *error = QStringLiteral("%1:%2: no tab between text and translation").arg(path).arg(number);
            return false;
        }
        // The first tab splits the line, so later tabs stay in the translation. A source text that
        // occurs twice keeps its last translation.
        entries->insert(line.left(tab), line.mid(tab + 1));
    }
    return true;
}

ZuDemoDictionary::ZuDemoDictionary(QHash<QString, QString> entries)
    : m_entries(std::move(entries))
{
}

bool ZuDemoDictionary::TranslateWord(const QString &text, QString &translation)
{
    const auto found = m_entries.constFind(text);
    if (found == m_entries.constEnd())
        return false;
    translation = found.value();
    return true;
}
