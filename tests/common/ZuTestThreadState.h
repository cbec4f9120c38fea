#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// Where a thread of this process stands, read from /proc: lets a test go on once another thread
// is really waiting on a lock, instead of guessing with a pause.
namespace zutest {

// The kernel's id of the calling thread.
inline pid_t CurrentThreadId()
{
    return pid_t(::syscall(SYS_gettid));
}

// True while thread tid of this process sleeps in a futex wait: a mutex, a wait condition.
inline bool IsWaitingOnLock(pid_t tid)
{
    const QString task = QStringLiteral("/proc/self/task/%1/").arg(tid);
    QFile stat(task + QStringLiteral("stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "tid (name) S ...": the state follows the last ')'.
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'S')
        return false;
    QFile call(task + QStringLiteral("syscall"));
    if (!call.open(QIODevice::ReadOnly))
        return false;
    // "<number> <arguments...>" while in a system call, "running" otherwise.
    bool ok = false;
    const long number = call.readAll().split(' ').value(0).toLong(&ok);
    return ok && number == SYS_futex;
}

// Polls until thread tid waits on a lock; false after timeoutMs (a thread that never blocks).
inline bool WaitUntilWaitingOnLock(pid_t tid, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!IsWaitingOnLock(tid)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

} // namespace zutest
