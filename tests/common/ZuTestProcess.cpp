/*
 * Helpers for the child processes of tests, built on QProcess and on what Linux shows under /proc.
 * To learn whether a process listens on a port, the inodes of the listening sockets in the
 * kernel's TCP table are matched with the socket links among the process's descriptors. The waits
 * poll and stop at a time limit or when the process has ended. The table read is the IPv4 one, so
 * a socket that listens on IPv6 is not seen.
 */
#include "ZuTestProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace zutest {

namespace {

// The rows of the kernel's table of IPv4 TCP sockets, each split in its columns: slot, local
// address:port (hex), remote address:port, state (0A: listening), queues, timers, retransmits,
// uid, time-out, inode. The first line, which names the columns, is left out.
QList<QList<QByteArray>> TcpRows()
{
    QList<QList<QByteArray>> rows;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return rows;
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> columns = lines.at(i).simplified().split(' ');
        // Column 9, the inode, is the last one used, so shorter rows are dropped, among them the
        // empty one after the final line break.
        if (columns.size() > 9)
            rows.append(columns);
    }
    return rows;
}

// The port of a column "ADDRESS:PORT" (hex).
quint16 PortOf(const QByteArray &column)
{
    // For "0100007F:1F90" the part after the colon is 1F90, which is port 8080.
    return quint16(column.mid(column.lastIndexOf(':') + 1).toUInt(nullptr, 16));
}

// The inodes of the listening TCP sockets on port.
QSet<QByteArray> ListeningInodes(quint16 port)
{
    QSet<QByteArray> inodes;
    for (const QList<QByteArray> &columns : TcpRows()) {
        if (PortOf(columns.at(1)) == port && columns.at(3) == "0A")
            inodes.insert(columns.at(9));
    }
    return inodes;
}

} // namespace

QHash<quint32, QByteArray> SocketsOn(const QList<quint16> &ports)
{
    QHash<quint32, QByteArray> sockets;
    for (const QList<QByteArray> &columns : TcpRows()) {
        const quint16 own = PortOf(columns.at(1));
        // Matches the local port alone; a loopback connection has a row for either end, and both
        // are reported when both ports are asked for.
        if (ports.contains(own)) {
            sockets.insert(PortPair(own, PortOf(columns.at(2))),
                           "state " + columns.at(3) + " queues " + columns.at(4) + " timer " + columns.at(5)
                               + " retransmits " + columns.at(6) + " inode " + columns.at(9));
        }
    }
    return sockets;
}

bool ListensOn(qint64 pid, quint16 port)
{
    const QSet<QByteArray> inodes = ListeningInodes(port);
    if (inodes.isEmpty() || pid <= 0)
        return false;
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &name : descriptors.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        // A socket's descriptor links to "socket:[inode]".
        char target[64];
        // readlink adds no terminating zero, so the length it returns bounds the text; a failure
        // gives an empty link, which matches nothing.
        const ssize_t length = ::readlink(QFile::encodeName(descriptors.filePath(name)).constData(), target, sizeof target);
        const QByteArray link(target, length > 0 ? int(length) : 0);
        // From "socket:[12345]" mid(8) leaves "12345]" and chopped(1) leaves "12345", the form the
        // table's inode column has.
        if (link.startsWith("socket:[") && link.endsWith(']') && inodes.contains(link.mid(8).chopped(1)))
            return true;
    }
    return false;
}

bool WaitUntilListening(const QProcess &process, quint16 port, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // A process that has ended will never listen, so there is no point in waiting out the
        // time.
        if (process.state() == QProcess::NotRunning)
            return false;
        if (ListensOn(process.processId(), port))
            return true;
        QThread::msleep(20);
    }
    return false;
}

QByteArray WaitUntilSaid(QProcess &process, const QByteArray &word, int timeoutMs)
{
    QByteArray said;
    QElapsedTimer timer;
    timer.start();
    // The word is sought in all the text so far, since it may arrive split over two reads. The
    // caller must look for it in the result, which is also returned when the time ran out or the
    // process ended.
    while (!said.contains(word) && process.state() == QProcess::Running && timer.elapsed() < timeoutMs) {
        process.waitForReadyRead(200);
        said += process.readAllStandardOutput();
    }
    return said;
}

void KeepDescriptorsFromChildren()
{
    const QStringList descriptors =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &name : descriptors) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        // Standard input, output and error stay open for the children.
        if (!ok || fd <= 2)
            continue;
        // Fails for the descriptor the listing itself had open, which is closed by now.
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0)
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

void Preload(QProcessEnvironment &environment, const QString &library)
{
    environment.insert(QStringLiteral("LD_PRELOAD"), library);
#if defined(__SANITIZE_ADDRESS__)
    // An environment of a few variables only, merged into the system's later, keeps the options
    // this process runs with.
    const QString name = QStringLiteral("ASAN_OPTIONS");
    // Options are joined with colons: "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0". Without the added one, AddressSanitizer refuses
    // to start when a preloaded library comes ahead of its runtime.
    QString options = environment.contains(name) ? environment.value(name) : qEnvironmentVariable("ASAN_OPTIONS");
    if (!options.isEmpty())
        options += QLatin1Char(':');
    environment.insert(name, options + QStringLiteral("verify_asan_link_order=0"));
#endif
}

void EndProcess(QProcess &process, int terminateWaitMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // SIGTERM may be ignored or handled slowly; SIGKILL cannot be, so the second wait is short and
    // mainly reaps the process.
    if (!process.waitForFinished(terminateWaitMs)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace zutest
