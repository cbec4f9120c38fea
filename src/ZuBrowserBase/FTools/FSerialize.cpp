/*
 * Encodes and decodes command fields over one byte buffer: writes append at its end, reads move a
 * position forward. Strings and floating-point numbers all pass through WriteByteArray and
 * ReadByteArray, so the bounds checks sit in the few basic reads. The failure flag stays set until
 * the next BeginRead, which lets a caller read several fields and check once.
 */
#include "FSerialize.h"

#include <QTextCodec>
#include <QtEndian>

#include <cstring>

namespace {

// Peers write their names in GB18030; so do we, whatever the local 8-bit encoding is.
QTextCodec *wireCodec()
{
    // Looked up once, on first use. Without a GB18030 codec in Qt the local one steps in, and text
    // outside ASCII may then be encoded differently from the peers'.
    static QTextCodec *const codec = [] {
        QTextCodec *gb = QTextCodec::codecForName("GB18030");
        return gb ? gb : QTextCodec::codecForLocale();
    }();
    return codec;
}

QByteArray numberText(double value)
{
    // Precision -1 selects the default of six digits, so 3.14159265 is written as "3.14159" and
    // does not read back exactly.
    return QString::fromLatin1("%1").arg(value, 0, 'g', -1).toLatin1();
}

} // namespace

FSerialize::FSerialize() = default;
FSerialize::FSerialize(const FSerialize &other) = default;
FSerialize &FSerialize::operator=(const FSerialize &other) = default;
FSerialize::~FSerialize() = default;

void FSerialize::BeginWrite(const QByteArray &bytes)
{
    m_buffer = bytes;
}

void FSerialize::WriteChar(char value)
{
    m_buffer.append(value);
}

void FSerialize::WriteBool(bool value)
{
    m_buffer.append(value ? '\1' : '\0');
}

void FSerialize::WriteInt(int value)
{
    char bytes[4];
    // Fixes the byte order whatever the machine uses: 258 becomes 02 01 00 00.
    qToLittleEndian<qint32>(value, bytes);
    m_buffer.append(bytes, 4);
}

void FSerialize::WriteLong(long value)
{
    WriteInt(static_cast<qint32>(value));
}

void FSerialize::WriteFloat(float value)
{
    WriteByteArray(numberText(value));
}

void FSerialize::WriteDouble(double value)
{
    WriteByteArray(numberText(value));
}

void FSerialize::WriteString(const QString &value)
{
    WriteByteArray(wireCodec()->fromUnicode(value));
}

void FSerialize::WriteByteArray(const QByteArray &value)
{
    WriteInt(value.size());
    m_buffer.append(value);
}

void FSerialize::BeginRead(const QByteArray &bytes)
{
    m_buffer = bytes;
    m_position = 0;
    m_readFailed = false;
}

char FSerialize::ReadChar()
{
    if (Remaining() < 1) {
        m_readFailed = true;
        return 0;
    }
    return m_buffer.at(m_position++);
}

bool FSerialize::ReadBool()
{
    return ReadChar() != 0;
}

int FSerialize::ReadInt()
{
    uchar bytes[4] = {0, 0, 0, 0};
    const int available = qMin(Remaining(), 4);
    if (available < 4)
        m_readFailed = true;
    // Copies only what is there over the zeroed bytes: with just 01 02 left the result is 513, the
    // position is at the end and the read is marked as failed.
    std::memcpy(bytes, m_buffer.constData() + m_position, size_t(available));
    m_position += available;
    return qFromLittleEndian<qint32>(bytes);
}

long FSerialize::ReadLong()
{
    return static_cast<long>(ReadInt());
}

float FSerialize::ReadFloat()
{
    // Text that is no number gives 0 without setting the failure flag, which covers only lengths
    // and missing bytes.
    return ReadByteArray().toFloat();
}

double FSerialize::ReadDouble()
{
    return ReadByteArray().toDouble();
}

QString FSerialize::ReadString()
{
    return wireCodec()->toUnicode(ReadByteArray());
}

QByteArray FSerialize::ReadByteArray()
{
    int length = ReadInt();
    // A claimed length of 10 with 3 bytes left yields those 3, a negative one yields an empty
    // array; both are marked as failed.
    if (length < 0 || length > Remaining()) {
        m_readFailed = true;
        length = qBound(0, length, Remaining());
    }
    const QByteArray value = m_buffer.mid(m_position, length);
    m_position += length;
    return value;
}

void FSerialize::EndRead()
{
    m_buffer.remove(0, m_position);
    // The position indexes the buffer, so it has to go back to 0 once the read part is cut off.
    m_position = 0;
}

QByteArray FSerialize::GetByteArray() const
{
    return m_buffer;
}

int FSerialize::Remaining() const
{
    return m_buffer.size() - m_position;
}

bool FSerialize::HasReadFailed() const
{
    return m_readFailed;
}
