#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QTcpServer>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include <sys/types.h>

namespace zutest {

// Sends signal to the process pid; false when pid names no process of its own. A QProcess that is
// not running reports pid 0, and kill(0, ...) would signal this whole process group (the test and
// whatever started it, ctest included).
inline bool SignalProcess(qint64 pid, int signal)
{
    return pid > 0 && ::kill(pid_t(pid), signal) == 0;
}

// The first port of the range this machine hands out to outgoing connections (and to a listen on
// port 0); 32768 when it cannot be read.
inline int EphemeralPortsStart()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    bool ok = false;
    const int start = range.open(QIODevice::ReadOnly) ? range.readAll().simplified().split(' ').value(0).toInt(&ok) : 0;
    return ok && start > 0 ? start : 32768;
}

// A listening probe on a port that is free now, for a server that must be told its port up front.
// The port is picked at random below the ports handed to outgoing connections: on a busy machine
// those come and go by the thousand, and a port the kernel offered free a moment ago is soon the
// local end of someone's connection, which a server then cannot bind. Below them only servers
// that ask for a port by number take one. Falls back to a port the kernel picks.
inline std::unique_ptr<QTcpServer> ListeningProbe()
{
    const int highest = EphemeralPortsStart() - 1;
    const int lowest = std::max(1024, highest - 12288);
    for (int attempt = 0; highest > lowest && attempt < 64; ++attempt) {
        auto probe = std::make_unique<QTcpServer>();
        const quint16 port = quint16(QRandomGenerator::global()->bounded(lowest, highest + 1));
        if (probe->listen(QHostAddress::Any, port))
            return probe;
    }
    auto probe = std::make_unique<QTcpServer>();
    probe->listen(QHostAddress::LocalHost, 0);
    return probe;
}

// A TCP port on 127.0.0.1 that was free a moment ago (ListeningProbe). Prefer port 0 where the
// server can report its own port; use this only for programs that must be told a port up front.
inline quint16 FreePort()
{
    const std::unique_ptr<QTcpServer> probe = ListeningProbe();
    return probe->isListening() ? probe->serverPort() : 0;
}

// count distinct TCP ports on 127.0.0.1 that were free a moment ago (all held open together while
// they are picked, so no two are the same).
inline QList<quint16> FreePorts(int count)
{
    std::vector<std::unique_ptr<QTcpServer>> probes;
    QList<quint16> ports;
    for (int i = 0; i < count; ++i) {
        probes.push_back(ListeningProbe());
        ports.append(probes.back()->isListening() ? probes.back()->serverPort() : 0);
    }
    return ports;
}

// Starts a server that must be told its ports up front: start gets count ports that were free a
// moment ago and answers whether the server came up. Another program may take a port before the
// server binds it, so a failed start is tried again with new ports, three times in all.
inline bool StartOnFreePorts(int count, const std::function<bool(const QList<quint16> &ports)> &start)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (start(FreePorts(count)))
            return true;
    }
    return false;
}

// The threads of this process now (Linux: the entries of /proc/self/task).
inline int ThreadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Everything below folder, each file with its content and each folder as "<dir>", to show that
// nothing there changed.
inline QMap<QString, QByteArray> FolderSnapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        entries.insert(path, QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly) ? QByteArray("<dir>")
                                                                                       : file.readAll());
    }
    return entries;
}

} // namespace zutest
