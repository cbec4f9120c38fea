#pragma once

#include "zubrowserbase_global.h"

#include <QByteArray>
#include <QString>

// Writes and reads the fields of a command body. All integers are little-endian:
//   int, long        4 bytes, two's complement (a long keeps only its low 32 bits on the wire)
//   char, bool       1 byte (any byte other than 0 reads back as true)
//   byte array       int length, then the bytes
//   string           byte array of the text in GB18030, both ways
//   float, double    byte array of the decimal text: general format, six significant digits
//
// Reads never go past the end: missing bytes read as 0 and a length is clamped to what remains.
// Either marks the reader as failed (HasReadFailed), so a parser of wire data can refuse the
// whole record instead of using guessed values.
class ZUBROWSERBASE_EXPORT FSerialize
{
public:
    FSerialize();
    FSerialize(const FSerialize &other);
    FSerialize &operator=(const FSerialize &other);
    ~FSerialize();

    // The buffer becomes bytes; writes append to it. The read position is not touched.
    void BeginWrite(const QByteArray &bytes);
    void WriteChar(char value);
    void WriteBool(bool value);
    void WriteInt(int value);
    void WriteLong(long value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteString(const QString &value);
    void WriteByteArray(const QByteArray &value);

    // The buffer becomes bytes and reading starts at its first byte.
    void BeginRead(const QByteArray &bytes);
    char ReadChar();
    bool ReadBool();
    int ReadInt();
    long ReadLong();
    float ReadFloat();
    double ReadDouble();
    QString ReadString();
    QByteArray ReadByteArray();
    // The buffer keeps only its unread part.
    void EndRead();

    QByteArray GetByteArray() const;

    // Bytes not read yet.
    int Remaining() const;
    // True once a read since BeginRead met the end of the buffer or a length outside what remains.
    bool HasReadFailed() const;

private:
    QByteArray m_buffer;
    int m_position = 0;
    bool m_readFailed = false;
};
