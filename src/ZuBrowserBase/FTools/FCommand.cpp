/*
 * Turns a command, three code bytes and its named variables, into a framed byte string and back.
 * ToByteArray() serialises the body, puts one half of its digest on either side, passes that
 * through EncryptionString and adds header and end marker. TakeFrame() reverses these steps on a
 * receive buffer and handles at most one frame per call, so a caller with several frames in its
 * buffer has to call it again.
 */
#include "FCommand.h"
#include "FSerialize.h"
#include "FStringFunction.h"

#include <QDebug>

namespace {

const QByteArray StartMarker("[Ling");
const QByteArray EndMarker("[Zhi]");
constexpr int MarkerSize = 5;
constexpr int HeaderSize = 8;      // start marker, count, form, ']'
constexpr int DigestHalfSize = 8;
constexpr int MinFrameSize = 35;
constexpr int MinBodySize = 7;     // three command bytes and the variable count
// 8 + 2 * 8 + 5 = 29 bytes, so a body may hold at most MaxFrameSize - 29.
constexpr int FrameOverhead = HeaderSize + 2 * DigestHalfSize + MarkerSize;

// Once per process, when the library is loaded: queued connections, also those made by name
// (SIGNAL/SLOT), find the type without the application registering it.
[[maybe_unused]] const int CommandMetaTypeId = qRegisterMetaType<FCommand>("FCommand");

} // namespace

FCommand::FCommand() = default;

FCommand::FCommand(unsigned char id, unsigned char right, unsigned char state)
    : m_state(state)
    , m_right(right)
    , m_id(id)
{
}

FCommand::FCommand(const FCommand &other) = default;
FCommand &FCommand::operator=(const FCommand &other) = default;
FCommand::~FCommand() = default;

unsigned char FCommand::GetCommandID() const
{
    return m_id;
}

unsigned char FCommand::GetRightCode() const
{
    return m_right;
}

unsigned char FCommand::GetCommandState() const
{
    return m_state;
}

void FCommand::SetCommandState(unsigned char state)
{
    m_state = state;
}

void FCommand::AddVar(const QString &name, const QByteArray &value)
{
    m_vars.AddVar(name, value);
}

void FCommand::AddVar(const QString &name, int value)
{
    m_vars.AddVar(name, value);
}

QByteArray FCommand::GetVar(const QString &name) const
{
    return m_vars.GetVar(name);
}

const QMap<QString, QByteArray> &FCommand::GetVars() const
{
    return m_vars.GetVars();
}

// An empty result means that the command cannot be framed; the reason goes to the log.
QByteArray FCommand::ToByteArray() const
{
    const QByteArray body = ValueChangeToByteArray();
    if (body.size() > MaxFrameSize - FrameOverhead) {
        qWarning("FCommand %d not sent: its frame would exceed %d bytes", int(m_id), MaxFrameSize);
        return QByteArray();
    }
    const QByteArray digest = FStringFunction::CaculateMD5(body);
    const QByteArray payload = FStringFunction::EncryptionString(
        digest.left(DigestHalfSize) + body + digest.mid(DigestHalfSize), true, 0);
    // The payload is arbitrary bytes and may contain the end marker by chance. Its count goes into
    // the header so that the reader can pass over those hits and stop at the real end.
    const int endMarkers = payload.count(EndMarker);
    // The count has a single byte in the header.
    if (endMarkers > 255) {
        qWarning("FCommand %d not sent: its payload holds the end marker %d times", int(m_id), endMarkers);
        return QByteArray();
    }

    QByteArray frame;
    frame.reserve(payload.size() + HeaderSize + MarkerSize);
    frame += StartMarker;
    frame += char(endMarkers);
    // The form byte: the same 0 that EncryptionString was given above. The reader hands it back to
    // that function.
    frame += '\0';
    frame += ']';
    frame += payload;
    frame += EndMarker;
    return frame;
}

// False covers both an incomplete and a dropped frame; in the second case the buffer has still
// changed.
bool FCommand::SetValue(QByteArray &buffer)
{
    return TakeFrame(buffer) == FrameResult::Taken;
}

FCommand::FrameResult FCommand::TakeFrame(QByteArray &buffer, QString *reason)
{
    const int start = buffer.indexOf(StartMarker);
    // The whole header must be there before the count at offset 5 and the form at offset 6 are
    // read.
    if (start < 0 || buffer.size() - start < HeaderSize)
        return FrameResult::Incomplete;
    const int endMarkers = uchar(buffer.at(start + 5));
    const uchar form = uchar(buffer.at(start + 6));

    int hit = start;
    // Runs once more than the count: with 2 markers inside the payload, the third hit is the
    // frame's end.
    for (int i = 0; i <= endMarkers; ++i) {
        hit = buffer.indexOf(EndMarker, hit + 1);
        if (hit < 0)
            return FrameResult::Incomplete;
    }
    const int end = hit + MarkerSize;
    const int length = end - start;

    // Removes a rejected frame, but stops at a start marker inside it, because a truncated frame
    // would otherwise take the good one behind it along. With start 0, end 80 and another start
    // marker at 30, 30 bytes go and the next call begins at that marker.
    const auto drop = [&](const char *why) {
        const int next = buffer.indexOf(StartMarker, start + 1);
        const int cut = (next >= 0 && next < end) ? next : end;
        buffer.remove(start, cut - start);
        if (reason)
            *reason = QString::fromLatin1(why);
        return FrameResult::Dropped;
    };
    if (length < MinFrameSize)
        return drop("too short");
    if (length > MaxFrameSize)
        return drop("too long");

    const QByteArray payload = FStringFunction::EncryptionString(
        buffer.mid(start + HeaderSize, length - HeaderSize - MarkerSize), false, form);
    // The body lies between the digest halves: in a payload of 40 bytes it is the 24 bytes from
    // offset 8.
    QByteArray body = payload.mid(DigestHalfSize, payload.size() - 2 * DigestHalfSize);
    if (FStringFunction::CaculateMD5(body) != payload.left(DigestHalfSize) + payload.right(DigestHalfSize))
        return drop("digest mismatch");
    // Decoded into a separate object, so a malformed body leaves this command as it was.
    FCommand command;
    if (!command.ByteArrayChangeToValue(body))
        return drop("malformed body");

    buffer.remove(start, length);
    *this = command;
    return FrameResult::Taken;
}

QByteArray FCommand::ValueChangeToByteArray() const
{
    // The order right, id, state, variables is the wire format; ByteArrayChangeToValue() reads in
    // the same order, so both must change together.
    FSerialize writer;
    writer.WriteChar(char(m_right));
    writer.WriteChar(char(m_id));
    writer.WriteChar(char(m_state));
    m_vars.WriteTo(writer);
    return writer.GetByteArray();
}

bool FCommand::ByteArrayChangeToValue(QByteArray &bytes)
{
    if (bytes.size() < MinBodySize)
        return false;
    FSerialize reader;
    reader.BeginRead(bytes);
    const unsigned char right = uchar(reader.ReadChar());
    const unsigned char id = uchar(reader.ReadChar());
    const unsigned char state = uchar(reader.ReadChar());
    // Read into locals first, so the members change together or, when the variables cannot be
    // read, not at all.
    FSuperProp vars;
    if (!vars.ReadFrom(reader))
        return false;

    m_right = right;
    m_id = id;
    m_state = state;
    m_vars = vars;
    reader.EndRead();
    bytes = reader.GetByteArray();
    return true;
}
