#pragma once

#include "zubrowser_global.h"

#include <QByteArray>
#include <QString>

// Protects secret values for the user's options file: AES-256-GCM under a random key of the
// user's own, kept in a file readable by the user only. A protected value is "zuenc:v1:"
// followed by the base64 of the 12-byte nonce, the cipher text and the 16-byte tag; the name of
// the value is bound to it as associated data, so a value moved to another name does not read.
class ZUBROWSER_EXPORT ZuBSecretBox
{
public:
    // keyFile: the key file; by default "secret.key" in the user's configuration folder.
    explicit ZuBSecretBox(const QString &keyFile = defaultKeyFile());

    static QString defaultKeyFile();
    static QString prefix();
    static bool isProtected(const QString &stored) { return stored.startsWith(prefix()); }

    QString keyFile() const { return m_keyFile; }

    // The protected form of value, bound to name. Makes the key file (mode 0600, its folder 0700)
    // when there is none. False when no usable key can be had: an existing key file that is not
    // a key is never replaced.
    bool protect(const QString &name, const QString &value, QString *stored) const;
    // The clear value of a protected text; false when the key is missing or unusable, or the text
    // is damaged or belongs to another name or key.
    bool reveal(const QString &name, const QString &stored, QString *value) const;

private:
    bool readKey(QByteArray *key) const;
    bool createKey() const;

    QString m_keyFile;
};
