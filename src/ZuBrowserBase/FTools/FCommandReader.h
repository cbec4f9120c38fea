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
// could begin one is kept. A connection whose peer has sent more than FCommand::MaxFrameSize
// bytes since its last valid frame is to be dropped: Read then gives false.
class ZUBROWSERBASE_EXPORT FCommandReader
{
public:
    using Handler = std::function<void(FCommand &command)>;

    bool Read(QByteArray &buffer, const Handler &onCommand);
    void Reset();

private:
    void TrimJunk(QByteArray &buffer);

    qint64 m_bytesWithoutCommand = 0; // dropped since the last valid frame
    int m_scannedSize = 0;            // buffer size at which the frame in front was incomplete
};
