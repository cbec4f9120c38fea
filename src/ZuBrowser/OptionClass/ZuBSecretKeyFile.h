#pragma once

#include "zubrowser_global.h"
#include "ZuBSecretKeyState.h"

#include <QByteArray>
#include <QString>

// The file that holds the user's key: read, made when there is none, or kept aside. It tells a
// missing file from a link to a missing file, from one that cannot be read (and which file or
// folder denies it) and from one that was read and holds no key; when none can be made, it says
// why and where. Never deletes or replaces a key file, and never writes through a link.
class ZUBROWSER_EXPORT ZuBSecretKeyFile
{
public:
    static constexpr int KeySize = 32;

    explicit ZuBSecretKeyFile(const QString &path);

    QString path() const { return m_path; }

    // Reads the key into key (KeySize bytes) when the state is Usable; else key is left empty.
    ZuBSecretKeyState read(QByteArray *key) const;
    // Makes a new random key file (mode 0600, its folder 0700) when there is none: written whole
    // beside it first, then put in place only where no file or link is; a key file another
    // program made meanwhile is kept. Then reads it. Unwritable (with the system's reason and the
    // folder) when the folder cannot be made or written, or writing fails.
    ZuBSecretKeyState create(QByteArray *key) const;
    // Renames the key file to "<name>.unusable-<UTC time>" beside it, readable by the user only,
    // so that a new key can be made in its place; keptAs gets the new name. False (logged) when
    // it cannot be renamed; error then gets the system's error number.
    bool keepAside(QString *keptAs, int *error = nullptr) const;

private:
    // The first folder on the way to the key file that the process may not search, or empty.
    QString deniedFolder() const;
    // Makes folder and the folders above it that are missing (folder itself readable by the user
    // only); 0, or the system's error number with the folder in which it failed in refused.
    static int makeFolder(const QString &folder, QString *refused);

    QString m_path;
};
