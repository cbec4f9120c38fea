#pragma once

#include "zubrowser_global.h"

#include <QString>

// Whether the user's key file can seal and open secrets, as one look at it found it, and if not,
// why: the texts the log and the user are told come from here.
class ZUBROWSER_EXPORT ZuBSecretKeyState
{
public:
    enum Kind {
        // A key was read (and, when sealing, it opens what the options hold sealed).
        Usable,
        // There is no key file.
        Missing,
        // The key file, or a folder above it, cannot be read: its permissions deny it, or the
        // system fails to read it. The file may hold the right key; it is never replaced.
        Unreadable,
        // The key file was read and holds no key: another size than a key's, or not a file.
        Damaged,
        // The key file holds a key, but one that opens none of the sealed texts the options hold:
        // not the key they were sealed with.
        Foreign,
    };

    ZuBSecretKeyState() = default;
    ZuBSecretKeyState(Kind kind, const QString &keyFile);
    // An unreadable key file: the system's error number, and the file or folder whose
    // permissions deny the read (the key file itself, or the first folder on its way).
    static ZuBSecretKeyState unreadable(const QString &keyFile, int error, const QString &denied);

    Kind kind() const { return m_kind; }
    bool isUsable() const { return m_kind == Usable; }
    QString keyFile() const { return m_keyFile; }
    // Unreadable: the system's error number and its text, and whether it is a permission that
    // denies the read.
    int error() const { return m_error; }
    QString reason() const;
    bool isPermissionDenied() const;
    // What to fix: the file or folder that denies the read, else the key file.
    QString pathToFix() const;

    // Whether the user may give up the secrets sealed before to go on sealing: only when the key
    // file was found missing, or read and found unusable. An unreadable one may hold the right key.
    bool allowsGivingUp() const { return m_kind == Missing || m_kind == Damaged || m_kind == Foreign; }

    // Why the key cannot be used, for the log (plain English, names the key file).
    QString logText() const;
    // The same for the user, in the browser's language.
    QString userText() const;
    // What the user can do about it.
    QString advice() const;

private:
    Kind m_kind = Usable;
    QString m_keyFile;
    int m_error = 0;
    QString m_denied;
};
