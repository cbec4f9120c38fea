#pragma once

#include "zubrowser_global.h"

#include <QString>

// A file a program reads once and later writes over: the user's option file, the options
// editor's copy. When the read failed although the file is there (cut short by a full disk, left
// half-written by an outside editor), the program goes on without its content, as it would
// without the file; but before its first write over that file, the file is kept aside whole, as
// "<name>.unreadable-<UTC time>" in the same folder (readable by the user only), and one log line
// names both. When it cannot be kept aside, the write must not happen (keepAsideBeforeWrite
// answers false, logged).
class ZUBROWSER_EXPORT ZuBUnreadableFile
{
public:
    ZuBUnreadableFile() = default;

    // After reading path: ok is the read's result. A failed read of a file that exists marks it
    // to be kept aside; a good read, or no file, clears the mark.
    void noteRead(const QString &path, bool ok);
    // Whether a file read earlier is still waiting to be kept aside.
    bool isPending() const { return !m_path.isEmpty(); }
    // Before writing over path: keeps the unreadable file aside when it is still waiting, once.
    // False when it could not be kept aside: the caller must then leave the file alone.
    bool keepAsideBeforeWrite(const QString &path);
    // Where the unreadable file went; empty until kept aside.
    QString keptAsidePath() const { return m_keptAside; }

private:
    QString m_path;
    QString m_keptAside;
};
