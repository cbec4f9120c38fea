/*
 * Stateless helpers for digests, time stamps, number patterns and the payload scramble. The
 * scramble works on a copy and chains three XOR passes, each keyed by a byte that the earlier
 * passes may already have changed.
 */
#include "FStringFunction.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>

QByteArray FStringFunction::CaculateMD5(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

QString FStringFunction::CurTime()
{
    return QDateTime::currentDateTime().toString(Qt::ISODate);
}

QByteArray FStringFunction::GetDigitRegexByType(FDigitType type, unsigned char intDigits, unsigned char fracDigits)
{
    const QByteArray intPart = QByteArray("[0-9]").repeated(intDigits);
    // The whole fraction is optional, the digit counts are exact: a signed float with 2 and 1
    // digits gives "-?[0-9][0-9](\.[0-9])?".
    const QByteArray fracPart = "(\\." + QByteArray("[0-9]").repeated(fracDigits) + ")?";
    switch (type) {
    case FDT_SignedInt:
        return "-?" + intPart;
    case FDT_UnsignedInt:
        return intPart;
    case FDT_NegativeInt:
        return "-" + intPart;
    case FDT_SignedFloat:
        return "-?" + intPart + fracPart;
    case FDT_UnsignedFloat:
        return intPart + fracPart;
    case FDT_NegativeFloat:
        return "-" + intPart + fracPart;
    }
    qDebug().nospace() << "error:: FStringFunction: Not Support Regex Type(" << int(type) << ")!";
    return QByteArray();
}

QByteArray FStringFunction::EncryptionString(const QByteArray &bytes, bool forward, unsigned char form)
{
    return form == 0 ? EncryptionString_0(bytes, forward) : bytes;
}

QByteArray FStringFunction::EncryptionString_0(const QByteArray &bytes, bool forward)
{
    QByteArray result = bytes;
    if (forward) {
        XorEncryption(result, ScramblePosition1);
        XorEncryption(result, ScramblePosition2);
        XorEncryption(result, ScramblePosition3);
    } else {
        // The last pass must be undone first, because it also changed the key bytes of the two
        // before it.
        XorEncryption(result, ScramblePosition3);
        XorEncryption(result, ScramblePosition2);
        XorEncryption(result, ScramblePosition1);
    }
    return result;
}

void FStringFunction::XorEncryption(QByteArray &bytes, int position)
{
    // Passes keep the size, so both directions skip the same ones: 10 bytes get only the pass at
    // 3.
    if (position < 0 || position >= bytes.size())
        return;
    const char key = bytes.at(position);
    char *data = bytes.data();
    for (int i = 0; i < bytes.size(); ++i) {
        // XORing the key byte with itself would make it zero and leave the inverse pass without
        // its key.
        if (i != position)
            data[i] ^= key;
    }
}
