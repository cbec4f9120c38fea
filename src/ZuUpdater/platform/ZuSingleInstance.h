#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps the updater to one running instance per program folder (where the system it was made for
// used a named mutex named by the folder). The lock is a file in the user's runtime folder named by
// the SHA-1 of the canonical program folder, so two folders never share it and a link to a folder
// shares the folder's lock. It holds the owner's process id: a lock left by a process that died
// (killed in the middle of an update) is taken over at once. It is never treated as stale by its
// age, since an update may hold it for a long time. The lock goes with the object.
class ZuSingleInstance
{
public:
    explicit ZuSingleInstance(const QString &programFolder);
    ~ZuSingleInstance();
    ZuSingleInstance(const ZuSingleInstance &) = delete;
    ZuSingleInstance &operator=(const ZuSingleInstance &) = delete;

    // True when another running instance holds the folder's lock. Any other trouble with the lock
    // file (no runtime folder, no rights) lets this instance run.
    bool IsHeldElsewhere() const { return m_heldElsewhere; }

    static QString LockFilePath(const QString &programFolder);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_heldElsewhere = false;
};
