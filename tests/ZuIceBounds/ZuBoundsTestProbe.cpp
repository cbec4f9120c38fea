/*
 * Measures a process and its TCP connections by reading the kernel's text files under /proc. The
 * connection checks share TcpRows, which reads the tables afresh at every call, and PortText,
 * which writes a port the way those tables do. An answer is therefore a snapshot, and a test that
 * waits for a change has to ask again.
 */
#include "ZuBoundsTestProbe.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <unistd.h>

namespace zuboundstest {

namespace {

// The rows "sl local rem st ..." of the kernel's TCP tables, IPv4 and IPv6, split in columns.
QList<QList<QByteArray>> TcpRows()
{
    QList<QList<QByteArray>> rows;
    for (const QString &name : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")}) {
        QFile table(name);
        if (!table.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = table.readAll().split('\n');
        for (int i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> columns = lines.at(i).simplified().split(' ');
            if (columns.size() > 3)
                rows.append(columns);
        }
    }
    return rows;
}

// Port 4061 becomes ":0FDD". The colon and the padding make endsWith compare the whole port.
QByteArray PortText(quint16 port)
{
    return ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
}

} // namespace

qint64 ZuBoundsTestProbe::Memory(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line "VmRSS:   2048 kB" gives 2097152; the colon keeps a longer field name from
        // matching.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// The peer's own row has the two ports the other way round, so it does not match. No row at all
// counts as not kept.
bool ZuBoundsTestProbe::ServerKeeps(quint16 serverPort, quint16 peerPort)
{
    const QByteArray local = PortText(serverPort);
    const QByteArray remote = PortText(peerPort);
    for (const QList<QByteArray> &row : TcpRows()) {
        // The state 01 is ESTABLISHED.
        if (row[1].endsWith(local) && row[2].endsWith(remote))
            return row[3] == "01";
    }
    return false;
}

int ZuBoundsTestProbe::Established(quint16 serverPort)
{
    const QByteArray local = PortText(serverPort);
    int count = 0;
    for (const QList<QByteArray> &row : TcpRows())
        count += row[1].endsWith(local) && row[3] == "01" ? 1 : 0;
    return count;
}

// The entries link to names such as "socket:[123]" that exist as no file; QDir::System is what
// makes Qt list such links.
int ZuBoundsTestProbe::Descriptors(qint64 pid)
{
    return QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
}

qint64 ZuBoundsTestProbe::CpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // After the command in parentheses: state, then the fields from ppid on; utime and stime are
    // the 14th and 15th fields of the line.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // Index 0 is the line's 3rd field, so 11 and 12 are the 14th and 15th. At 100 ticks a second,
    // 250 ticks are 2500 ms.
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
}

} // namespace zuboundstest
