#include "ZuBSecretBox.h"

#include "ZuBSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

const int KeySize = 32;
const int NonceSize = 12;
const int TagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Wipes a key held in a byte array when it goes.
struct KeyWiper
{
    QByteArray &key;
    ~KeyWiper()
    {
        if (!key.isEmpty())
            OPENSSL_cleanse(key.data(), size_t(key.size()));
    }
};

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

} // namespace

ZuBSecretBox::ZuBSecretBox(const QString &keyFile)
    : m_keyFile(keyFile)
{
}

QString ZuBSecretBox::defaultKeyFile()
{
    return ZuBSettings::userConfigFolder() + QStringLiteral("/secret.key");
}

QString ZuBSecretBox::prefix()
{
    return QStringLiteral("zuenc:v1:");
}

bool ZuBSecretBox::readKey(QByteArray *key) const
{
    QFile file(m_keyFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *key = file.read(KeySize + 1);
    return key->size() == KeySize;
}

bool ZuBSecretBox::createKey() const
{
    const QFileInfo info(m_keyFile);
    if (!ZuBSettings::makePrivateFolder(info.absolutePath()))
        return false;

    QByteArray key(KeySize, '\0');
    KeyWiper wiper{key};
    if (RAND_bytes(bytes(key), KeySize) != 1)
        return false;

    // A temporary file is made readable by its owner only; it becomes the key file only when
    // there is none yet, so two programs starting together agree on one key.
    QTemporaryFile temporary(info.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!temporary.open() || temporary.write(key) != KeySize || !temporary.flush())
        return false;
    if (temporary.rename(info.absoluteFilePath())) {
        temporary.setAutoRemove(false);
        return true;
    }
    return info.exists();
}

bool ZuBSecretBox::protect(const QString &name, const QString &value, QString *stored) const
{
    QByteArray key;
    KeyWiper wiper{key};
    if (!readKey(&key)) {
        if (QFileInfo::exists(m_keyFile) || !createKey() || !readKey(&key))
            return false;
    }

    QByteArray nonce(NonceSize, '\0');
    if (RAND_bytes(bytes(nonce), NonceSize) != 1)
        return false;

    const QByteArray plain = value.toUtf8();
    const QByteArray aad = name.toUtf8();
    QByteArray cipher(plain.size() + 16, '\0');
    QByteArray tag(TagSize, '\0');
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    int total = 0;
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_EncryptUpdate(context.get(), nullptr, &length, bytes(aad), aad.size()) != 1
        || EVP_EncryptUpdate(context.get(), bytes(cipher), &length, bytes(plain), plain.size()) != 1)
        return false;
    total = length;
    if (EVP_EncryptFinal_ex(context.get(), bytes(cipher) + total, &length) != 1)
        return false;
    total += length;
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) != 1)
        return false;
    cipher.truncate(total);

    *stored = prefix() + QString::fromLatin1((nonce + cipher + tag).toBase64());
    return true;
}

bool ZuBSecretBox::reveal(const QString &name, const QString &stored, QString *value) const
{
    if (!isProtected(stored))
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(prefix().size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &data = decoded.decoded;
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || data.size() < NonceSize + TagSize)
        return false;

    QByteArray key;
    KeyWiper wiper{key};
    if (!readKey(&key))
        return false;

    const QByteArray nonce = data.left(NonceSize);
    const QByteArray cipher = data.mid(NonceSize, data.size() - NonceSize - TagSize);
    QByteArray tag = data.right(TagSize);
    const QByteArray aad = name.toUtf8();
    QByteArray plain(cipher.size() + 16, '\0');
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    int total = 0;
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_DecryptUpdate(context.get(), nullptr, &length, bytes(aad), aad.size()) != 1
        || EVP_DecryptUpdate(context.get(), bytes(plain), &length, bytes(cipher), cipher.size()) != 1)
        return false;
    total = length;
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(context.get(), bytes(plain) + total, &length) != 1)
        return false;
    total += length;
    plain.truncate(total);
    *value = QString::fromUtf8(plain);
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return true;
}
