#pragma once

#include "zubrowser_global.h"
#include "ZuBSecretKeyFile.h"
#include "ZuBSecretKeyState.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// Protects secret values for the user's options file: AES-256-GCM under a random key of the
// user's own, kept in a file readable by the user only. A protected value is "zuenc:v1:"
// followed by the base64 of the 12-byte nonce, the cipher text and the 16-byte tag; the name of
// the value is bound to it as associated data, so a value moved to another name does not read.
//
// A box reads its key file once, when it first needs it, and wipes the key when it goes; make a
// box for each load or save.
class ZUBROWSER_EXPORT ZuBSecretBox
{
public:
    // keyFile: the key file; by default "secret.key" in the user's configuration folder.
    explicit ZuBSecretBox(const QString &keyFile = defaultKeyFile());
    ~ZuBSecretBox();
    ZuBSecretBox(const ZuBSecretBox &) = delete;
    ZuBSecretBox &operator=(const ZuBSecretBox &) = delete;

    static QString defaultKeyFile();
    static QString prefix();
    static bool isProtected(const QString &stored) { return stored.startsWith(prefix()); }
    // A protected text whole in its form (it may still belong to another key or name).
    static bool isWellFormed(const QString &stored);

    QString keyFile() const { return m_file.path(); }

    // The key file as this box found it.
    ZuBSecretKeyState keyState();
    // Whether new values may be sealed, given the protected texts the user's file holds (name to
    // text): never with a key that opens none of them, so that what the file holds stays readable
    // with the key that sealed it (Foreign when they are several; Unconfirmed when it is one, which
    // may as well have been changed). When there is no key file, one is made only if the file
    // holds no protected text (Unwritable when it cannot be made); none is made through a link.
    // Decided once for the box.
    ZuBSecretKeyState sealingState(const QMap<QString, QString> &held);

    // The protected form of value, bound to name; false unless sealingState is Usable (decided
    // with no protected text held when not asked before).
    bool protect(const QString &name, const QString &value, QString *stored);
    // The clear value of a protected text; false when the key is not usable, or the text is
    // damaged or belongs to another name or key.
    bool reveal(const QString &name, const QString &stored, QString *value);

    // Keeps the key file aside (it holds no key), so that the next sealing makes a new key;
    // keptAs gets its new name, error the system's error number when it cannot be renamed.
    bool keepKeyAside(QString *keptAs, int *error = nullptr);

private:
    bool opensAny(const QMap<QString, QString> &held);

    ZuBSecretKeyFile m_file;
    QByteArray m_key;
    std::optional<ZuBSecretKeyState> m_state;
    std::optional<ZuBSecretKeyState> m_sealing;
};
