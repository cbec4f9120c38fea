#pragma once

#include "zubrowserbase_global.h"

#include <QByteArray>
#include <QString>

// Number shapes for FStringFunction::GetDigitRegexByType.
enum FDigitType {
    FDT_SignedInt = 0,
    FDT_UnsignedInt = 1,
    FDT_NegativeInt = 2,
    FDT_SignedFloat = 3,
    FDT_UnsignedFloat = 4,
    FDT_NegativeFloat = 5
};

// Text helpers of the command channel: digest, time stamp, number patterns and the frame scramble.
//
// The scramble (form 0) is keyless. One pass at position p takes the byte at p as the key and
// XORs every other byte with it, leaving the key byte itself as it is; a pass at or beyond the
// end changes nothing, and a pass undoes itself. Scrambling runs the passes at the positions
// ScramblePosition1, 2, 3 in this order; unscrambling runs them at 3, 2, 1. It hides the
// payload from a casual look only: it is no protection.
class ZUBROWSERBASE_EXPORT FStringFunction
{
public:
    static constexpr int ScramblePosition1 = 3;
    static constexpr int ScramblePosition2 = 11;
    static constexpr int ScramblePosition3 = 19;

    // The 16 raw bytes of the MD5 digest.
    static QByteArray CaculateMD5(const QByteArray &bytes);
    // The local date and time as "yyyy-MM-ddTHH:mm:ss".
    static QString CurTime();
    // A regular expression for a number of the given shape with intDigits digits before and
    // fracDigits after the point; empty (and a debug message) for an unknown type.
    static QByteArray GetDigitRegexByType(FDigitType type, unsigned char intDigits, unsigned char fracDigits);
    // Form 0 scrambles (forward) or unscrambles a copy of bytes; any other form returns an
    // unchanged copy.
    static QByteArray EncryptionString(const QByteArray &bytes, bool forward, unsigned char form);

protected:
    static QByteArray EncryptionString_0(const QByteArray &bytes, bool forward);

private:
    static void XorEncryption(QByteArray &bytes, int position);
};
