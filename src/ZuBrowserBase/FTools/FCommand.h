#pragma once

#include "zubrowserbase_global.h"
#include "FSuperProp.h"

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QString>

// One command of the TCP command channel: a command id, a right code, a state byte (all three
// the application's to interpret) and named byte-string variables (FSuperProp).
//
// Body (B bytes):
//   0  1  right code
//   1  1  command id
//   2  1  state
//   3  .. the variables as FSuperProp writes them (int32 count, then name/value pairs in name
//         order; names in GB18030)
// Payload (B + 16 bytes, before scrambling):
//   0      8  MD5 of the body, bytes 0-7
//   8      B  the body
//   8 + B  8  MD5 of the body, bytes 8-15
// Frame (B + 29 bytes):
//   0      5  "[Ling"
//   5      1  how many times "[Zhi]" occurs in the payload as sent (low eight bits)
//   6      1  payload form: 0 scrambled (what we write), anything else plain
//   7      1  "]"
//   8      L  the payload, scrambled with FStringFunction::EncryptionString (key bytes at
//             payload offsets 3, 11 and 19; see FStringFunction)
//   8 + L  5  "[Zhi]"
// The true end marker is occurrence number count + 1 of "[Zhi]" after the start marker (the
// search starts one byte after the start marker). A writer refuses a command whose payload
// holds more than 255 "[Zhi]" or whose frame would exceed MaxFrameSize: it logs and gives an
// empty frame.
//
// Reading trusts nothing from the wire: a frame is dropped when it is shorter than 35 bytes,
// longer than MaxFrameSize, when the digest does not match, or when the body does not hold
// exactly what its counts and lengths claim (see FSuperProp::ReadFrom). A dropped frame is cut
// from its start marker to the next start marker inside it (or to its end marker when there is
// none), so a valid frame swallowed by a damaged one is still read.
//
// FCommand is a Qt meta-type, registered by the library under its own name, so it travels in
// queued signals (FTcpClient::RecvCommand to a slot of another thread, or one connected queued).
class ZUBROWSERBASE_EXPORT FCommand
{
public:
    // No frame a writer sends, and no frame a reader accepts, is longer.
    static constexpr int MaxFrameSize = 4 * 1024 * 1024;

    // Command id, right code and state 0, no variables.
    FCommand();
    FCommand(unsigned char id, unsigned char right, unsigned char state);
    FCommand(const FCommand &other);
    FCommand &operator=(const FCommand &other);
    ~FCommand();

    unsigned char GetCommandID() const;
    unsigned char GetRightCode() const;
    unsigned char GetCommandState() const;
    void SetCommandState(unsigned char state);

    void AddVar(const QString &name, const QByteArray &value);
    void AddVar(const QString &name, int value);
    // The value; an empty array (and a debug message) for a missing name.
    QByteArray GetVar(const QString &name) const;
    const QMap<QString, QByteArray> &GetVars() const;

protected:
    // What taking a frame off a receive buffer gave.
    enum class FrameResult {
        Incomplete, // no start marker or not all end markers yet: the buffer is unchanged
        Dropped,    // an invalid frame was cut from the buffer (see above)
        Taken       // a valid frame was cut from the buffer and loaded into this command
    };

    // The whole frame; empty when the command cannot be framed.
    QByteArray ToByteArray() const;
    // Takes the first complete frame off buffer; true when it was valid and has been loaded.
    // Bytes in front of the start marker stay in the buffer.
    bool SetValue(QByteArray &buffer);
    // As SetValue, telling a dropped frame from a missing one; reason says why one was dropped.
    FrameResult TakeFrame(QByteArray &buffer, QString *reason = nullptr);

    QByteArray ValueChangeToByteArray() const;
    // Loads this command from the body at the front of bytes and leaves in bytes what follows.
    // A body that is not well formed changes neither and gives false.
    bool ByteArrayChangeToValue(QByteArray &bytes);

private:
    friend class FCommandClient;
    friend class FCommandDealer;
    friend class FCommandReader;

    unsigned char m_state = 0;
    unsigned char m_right = 0;
    unsigned char m_id = 0;
    FSuperProp m_vars;
};

Q_DECLARE_METATYPE(FCommand)
