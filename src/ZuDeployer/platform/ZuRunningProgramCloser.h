#pragma once

#include "zudeployer_global.h"

#include <QList>
#include <QString>

namespace zudeployer {

// Closes the running copies of one program file, by path rather than by image name, so the same
// program run from another folder is never touched. A process runs the file when:
// - its executable (/proc/<pid>/exe) is the file's canonical path, also when the file has been
//   replaced or deleted since it started (the link then ends in " (deleted)");
// - or the file is a script ("#!" first) and the script path in the process's command line (the
//   first argument after the interpreter's options) resolves to the file.
// The calling process itself is never closed. Each is asked to end (SIGTERM), and killed (SIGKILL)
// when it is still there after the grace period.
class ZUDEPLOYER_EXPORT ZuRunningProgramCloser
{
public:
    explicit ZuRunningProgramCloser(const QString &programPath);

    // The processes running the file now, without the calling process.
    QList<qint64> FindProcesses() const;
    // Closes every one of them; true when none is left (at once when none runs).
    bool Close(int graceMs = 2000) const;

    // The canonical path the processes are compared with.
    const QString &CanonicalPath() const { return m_canonical; }

private:
    bool RunsFile(qint64 pid) const;
    bool RunsScript(qint64 pid) const;
    // Waits up to ms for the listed processes to be gone; the ones left.
    QList<qint64> WaitGone(int ms) const;

    QString m_canonical;
    bool m_isScript = false;
};

} // namespace zudeployer
