/*
 * Seals and opens single values with OpenSSL, using a key that is loaded on first need and then
 * held in the box. The key file's state and the decision whether to seal are each cached, so the
 * first call to sealingState settles it for every later protect. A caller whose file already holds
 * protected texts must therefore pass them to sealingState before the first protect. Opening
 * depends on the key state alone and still works when sealing is refused.
 */
#include "ZuBSecretBox.h"

#include "ZuBSettings.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

const int NonceSize = 12;
const int TagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Wipes the bytes of a clear value or a key when they go.
struct Wiper
{
    // A reference, not a copy: the array must outlive the Wiper, so the Wiper is declared after it
    // and destroyed first.
    const QByteArray &data;
    ~Wiper()
    {
        // constData does not detach. The non-const data() could copy a shared array, and then only
        // the copy would be wiped.
        if (!data.isEmpty())
            OPENSSL_cleanse(const_cast<char *>(data.constData()), size_t(data.size()));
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

// The nonce, cipher text and tag of a protected text; false when it is not whole in its form.
bool decode(const QString &stored, QByteArray *data)
{
    if (!ZuBSecretBox::isProtected(stored))
        return false;
    // Without the abort option, characters outside the base64 alphabet would be skipped and an
    // altered text could still decode.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(ZuBSecretBox::prefix().size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // An empty value still has a nonce and a tag, 12 + 16 = 28 bytes, so anything shorter cannot
    // be split.
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok
        || decoded.decoded.size() < NonceSize + TagSize)
        return false;
    *data = decoded.decoded;
    return true;
}

} // namespace

ZuBSecretBox::ZuBSecretBox(const QString &keyFile)
    : m_file(keyFile)
{
}

ZuBSecretBox::~ZuBSecretBox()
{
    // The Wiper runs at the end of this body, before the member m_key is destroyed and its memory
    // released.
    const Wiper wiper{m_key};
}

QString ZuBSecretBox::defaultKeyFile()
{
    return ZuBSettings::userConfigFolder() + QStringLiteral("/secret.key");
}

QString ZuBSecretBox::prefix()
{
    return QStringLiteral("zuenc:v1:");
}

bool ZuBSecretBox::isWellFormed(const QString &stored)
{
    QByteArray data;
    return decode(stored, &data);
}

ZuBSecretKeyState ZuBSecretBox::keyState()
{
    // Reading also fills m_key, so the key may be used only after this has returned a usable
    // state.
    if (!m_state)
        m_state = m_file.read(&m_key);
    return *m_state;
}

ZuBSecretKeyState ZuBSecretBox::sealingState(const QMap<QString, QString> &held)
{
    if (m_sealing)
        return *m_sealing;
    // Malformed texts are left out: no key could open them, so they must neither block a first key
    // nor count against the present one.
    QMap<QString, QString> wellFormed;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (isWellFormed(it.value()))
            wellFormed.insert(it.key(), it.value());
    }
    ZuBSecretKeyState state = keyState();
    // If the key is missing while well-formed texts are held, neither branch applies and the state
    // stays Missing. A new key could not open those texts.
    if (state.kind() == ZuBSecretKeyState::Missing && wellFormed.isEmpty()) {
        // Nothing sealed with another key is held: the first key is made.
        m_state = m_file.create(&m_key);
        state = *m_state;
    } else if (state.isUsable() && !wellFormed.isEmpty() && !opensAny(wellFormed)) {
        // A key that opens one of them is the file's (a text it does not open was changed). One
        // that opens none is another's when they are several; with one, the text may be at fault.
        state = ZuBSecretKeyState::opensNone(keyFile(), wellFormed.size());
    }
    // Set only after opensAny has run. Its calls to reveal ask for keyState, not sealingState, so
    // the decision does not call itself.
    m_sealing = state;
    return state;
}

bool ZuBSecretBox::opensAny(const QMap<QString, QString> &held)
{
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        QString value;
        if (reveal(it.key(), it.value(), &value))
            return true;
    }
    return false;
}

bool ZuBSecretBox::protect(const QString &name, const QString &value, QString *stored)
{
    // The empty map counts only if nothing was decided before; otherwise the cached decision is
    // returned.
    if (!sealingState({}).isUsable())
        return false;

    // Each call needs a fresh nonce: repeating one under the same key breaks the protection of
    // GCM.
    QByteArray nonce(NonceSize, '\0');
    if (RAND_bytes(bytes(nonce), NonceSize) != 1)
        return false;

    const QByteArray plain = value.toUtf8();
    const Wiper plainWiper{plain};
    const QByteArray aad = name.toUtf8();
    // GCM output is as long as its input; the 16 extra bytes are spare room, cut off by the
    // truncate below.
    QByteArray cipher(plain.size() + 16, '\0');
    QByteArray tag(TagSize, '\0');
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    int total = 0;
    // The order matters: cipher first, then nonce length, then key and nonce. The update with a
    // null output feeds in the name as associated data, which has to precede the text.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(m_key), bytes(nonce)) != 1
        || EVP_EncryptUpdate(context.get(), nullptr, &length, bytes(aad), aad.size()) != 1
        || EVP_EncryptUpdate(context.get(), bytes(cipher), &length, bytes(plain), plain.size()) != 1)
        return false;
    total = length;
    if (EVP_EncryptFinal_ex(context.get(), bytes(cipher) + total, &length) != 1)
        return false;
    total += length;
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) != 1)
        return false;
    // A 5-byte value gives 12 + 5 + 16 = 33 bytes, or 44 base64 characters after the 9-character
    // prefix.
    cipher.truncate(total);

    *stored = prefix() + QString::fromLatin1((nonce + cipher + tag).toBase64());
    return true;
}

bool ZuBSecretBox::reveal(const QString &name, const QString &stored, QString *value)
{
    QByteArray data;
    if (!decode(stored, &data) || !keyState().isUsable())
        return false;

    const QByteArray nonce = data.left(NonceSize);
    // Cannot be negative, since decode accepts no fewer than 28 bytes; for an empty value it is 0.
    const QByteArray cipher = data.mid(NonceSize, data.size() - NonceSize - TagSize);
    QByteArray tag = data.right(TagSize);
    const QByteArray aad = name.toUtf8();
    QByteArray plain(cipher.size() + 16, '\0');
    const Wiper plainWiper{plain};
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    int total = 0;
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(m_key), bytes(nonce)) != 1
        || EVP_DecryptUpdate(context.get(), nullptr, &length, bytes(aad), aad.size()) != 1
        || EVP_DecryptUpdate(context.get(), bytes(plain), &length, bytes(cipher), cipher.size()) != 1)
        return false;
    total = length;
    // The tag must be set before the final step, which compares it. Until that succeeds the
    // decrypted bytes are unverified, so value is left untouched on failure.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(context.get(), bytes(plain) + total, &length) != 1)
        return false;
    total += length;
    *value = QString::fromUtf8(plain.constData(), total);
    return true;
}

bool ZuBSecretBox::keepKeyAside(QString *keptAs, int *error)
{
    // When the rename fails, the key and both cached states stay as they were.
    if (!m_file.keepAside(keptAs, error))
        return false;
    {
        // This inner scope makes the wipe happen before clear, which would let go of the bytes
        // unwiped.
        const Wiper wiper{m_key};
    }
    m_key.clear();
    // Both caches must go: a remaining m_sealing would repeat the old answer, and a remaining
    // m_state would hide that the file has moved.
    m_state.reset();
    m_sealing.reset();
    return true;
}
