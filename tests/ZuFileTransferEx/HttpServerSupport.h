#pragma once

#include <QByteArray>
#include <QFile>

#include <unistd.h>

// What the transfer tests' own HTTP servers share.
namespace fttest {

// The value of header name (any letter case) in the head of request; empty when it has none.
inline QByteArray RequestHeader(const QByteArray &request, const QByteArray &name)
{
    const QByteArray wanted = name.toLower();
    for (const QByteArray &line : request.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == wanted)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

// The memory this process holds now (its resident set), in bytes; 0 when it cannot be read.
inline qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

} // namespace fttest
