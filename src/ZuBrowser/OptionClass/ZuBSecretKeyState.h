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
        // The key file holds a key, but one that opens none of the several sealed texts the
        // options hold: not the key they were sealed with.
        Foreign,
        // The key file holds a key, and the options hold one sealed text, which it does not open:
        // either the key is another's or the text was changed; nothing tells which.
        Unconfirmed,
        // The key file is a link to a file that does not exist (a disk not mounted, say). The
        // file it names may be the right key; no key is made through the link.
        Dangling,
        // There was no key file and none could be made: a folder on its way could not be made or
        // written, or writing the key failed.
        Unwritable,
    };

    ZuBSecretKeyState() = default;
    ZuBSecretKeyState(Kind kind, const QString &keyFile);
    // An unreadable key file: the system's error number, and the file or folder whose
    // permissions deny the read (the key file itself, or the first folder on its way).
    static ZuBSecretKeyState unreadable(const QString &keyFile, int error, const QString &denied);
    // No key file could be made: the system's error number, and the folder it could not be made
    // in (or the path on the way that is no folder).
    static ZuBSecretKeyState unwritable(const QString &keyFile, int error, const QString &folder);
    // The key file is a link to target, which does not exist.
    static ZuBSecretKeyState dangling(const QString &keyFile, const QString &target);
    // A key that opens none of held sealed texts: Foreign when they are several, Unconfirmed
    // for one.
    static ZuBSecretKeyState opensNone(const QString &keyFile, int held);

    Kind kind() const { return m_kind; }
    bool isUsable() const { return m_kind == Usable; }
    QString keyFile() const { return m_keyFile; }
    // Unreadable and Unwritable: the system's error number and its text, and whether it is a
    // permission that denies the read or the write.
    int error() const { return m_error; }
    QString reason() const;
    bool isPermissionDenied() const;
    // What to fix: the file or folder that denies the read, the folder the key cannot be made in,
    // or the missing file a link names; else the key file.
    QString pathToFix() const;

    // Whether the user may give up the secrets sealed before to go on sealing: only when the key
    // file was found missing, or read and found unusable or not confirmed. An unreadable one, or
    // the file a link names, may be the right key; when no key can be made, giving up cannot help.
    bool allowsGivingUp() const
    {
        return m_kind == Missing || m_kind == Damaged || m_kind == Foreign || m_kind == Unconfirmed;
    }

    // Why the key cannot be used, for the log (plain English, names the key file).
    QString logText() const;
    // The same for the user, in the browser's language.
    QString userText() const;
    // What the user can do about it; saveButton is the caption of the button that saves again.
    QString advice(const QString &saveButton = QStringLiteral("保存信息")) const;

private:
    Kind m_kind = Usable;
    QString m_keyFile;
    int m_error = 0;
    QString m_pathToFix;
    int m_held = 0;
};
