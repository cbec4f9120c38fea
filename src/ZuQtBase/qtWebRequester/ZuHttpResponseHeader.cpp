/*
 * Splits a header block into a status code, a reason and fields. parse is strict about the status
 * line but skips field lines it cannot use, and the getters give the result of the last parse.
 */
#include "ZuHttpResponseHeader.h"

#include <QList>

ZuHttpResponseHeader::ZuHttpResponseHeader() = default;

bool ZuHttpResponseHeader::parse(const QByteArray &block)
{
    // Cleared first, so that an object used again keeps nothing of an earlier answer.
    m_statusCode = 0;
    m_reasonPhrase.clear();
    m_fields.clear();

    QList<QByteArray> lines = block.split('\n');
    for (QByteArray &line : lines) {
        // Lines may end in "\r\n" or a bare "\n"; after the split only the "\r" can be left over.
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (lines.isEmpty())
        return false;

    // Status line: HTTP/x.y code reason
    const QByteArray status = lines.takeFirst();
    if (!status.startsWith("HTTP/"))
        return false;
    const int firstSpace = status.indexOf(' ');
    if (firstSpace < 0)
        return false;
    const int secondSpace = status.indexOf(' ', firstSpace + 1);
    // In "HTTP/1.1 200 OK" the spaces are at 8 and 12, so the code is the 3 bytes from 9. Without
    // a second space the rest of the line is the code and the reason stays empty.
    const QByteArray code = secondSpace < 0 ? status.mid(firstSpace + 1) : status.mid(firstSpace + 1, secondSpace - firstSpace - 1);
    bool ok = false;
    m_statusCode = code.toInt(&ok);
    if (!ok || code.size() != 3)
        return false;
    if (secondSpace >= 0)
        m_reasonPhrase = QString::fromLatin1(status.mid(secondSpace + 1)).trimmed();

    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        // Skips lines with no colon or with nothing before it.
        if (colon <= 0)
            continue;
        m_fields.addValue(QString::fromLatin1(line.left(colon)).trimmed(), QString::fromLatin1(line.mid(colon + 1)).trimmed());
    }
    return true;
}

int ZuHttpResponseHeader::statusCode() const
{
    return m_statusCode;
}

QString ZuHttpResponseHeader::reasonPhrase() const
{
    return m_reasonPhrase;
}

bool ZuHttpResponseHeader::hasKey(const QString &key) const
{
    return m_fields.hasKey(key);
}

QString ZuHttpResponseHeader::value(const QString &key) const
{
    return m_fields.value(key);
}
