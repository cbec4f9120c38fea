#pragma once

#include "zubrowserbase_global.h"

#include <QByteArray>

#include <functional>

class FCommand;

// Cuts the commands out of the bytes one connection receives. Between two calls of Read the
// connection only appends to its buffer; Reset starts over for a new connection.
//
// Each Read takes every complete frame off the front of the buffer in order, hands each valid
// command to the callback, drops invalid frames with one log line per call and goes on behind
// them. Bytes ahead of a start marker are trimmed away; without a start marker only a tail that
// could begin one is kept.
//
// A connection whose peer has sent more than FCommand::MaxFrameSize bytes since its last valid
// frame is to be dropped: Read then gives false and hands over nothing more. The limit holds
// byte by byte, so the same bytes are refused however they are split into reads: a valid frame
// only counts once its last byte has arrived, so junk ahead of it is refused when junk and frame
// together pass the limit.
class ZUBROWSERBASE_EXPORT FCommandReader
{
public:
    using Handler = std::function<void(FCommand &command)>;

    bool Read(QByteArray &buffer, const Handler &onCommand);
    void Reset();

    // How many frames, valid or not, the last Read took off the buffer. Bytes thrown away as
    // junk are no frame.
    int FramesTaken() const;

private:
    void TrimJunk(QByteArray &buffer);
    bool OverLimit(qint64 pending) const;

    qint64 m_bytesWithoutCommand = 0; // thrown away since the last valid frame
    int m_scannedSize = 0;            // buffer size at which the frame in front was incomplete
    int m_framesTaken = 0;
};
