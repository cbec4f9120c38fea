#include "FCommandReader.h"
#include "FCommand.h"

#include <QDebug>

namespace {

const QByteArray StartMarker("[Ling");
const QByteArray EndMarker("[Zhi]");
constexpr int HeaderSize = 8;

} // namespace

bool FCommandReader::Read(QByteArray &buffer, const Handler &onCommand)
{
    int dropped = 0;
    QString firstReason;
    for (;;) {
        TrimJunk(buffer);
        // A frame found incomplete before can only end in an end marker among the new bytes;
        // without one, scanning the whole frame again is skipped.
        if (m_scannedSize >= HeaderSize && buffer.size() >= m_scannedSize
            && buffer.indexOf(EndMarker, m_scannedSize - (EndMarker.size() - 1)) < 0)
            break;
        m_scannedSize = 0;

        FCommand command;
        QString reason;
        const int before = buffer.size();
        const FCommand::FrameResult result = command.TakeFrame(buffer, &reason);
        if (result == FCommand::FrameResult::Incomplete) {
            m_scannedSize = buffer.size();
            break;
        }
        if (result == FCommand::FrameResult::Dropped) {
            m_bytesWithoutCommand += before - buffer.size();
            if (dropped++ == 0)
                firstReason = reason;
            continue;
        }
        m_bytesWithoutCommand = 0;
        onCommand(command);
    }
    if (dropped > 0)
        qWarning("FCommandReader: dropped %d invalid frame(s), the first one %s", dropped, qPrintable(firstReason));
    if (m_bytesWithoutCommand + buffer.size() > FCommand::MaxFrameSize) {
        qWarning("FCommandReader: more than %d bytes without a valid frame", FCommand::MaxFrameSize);
        return false;
    }
    return true;
}

void FCommandReader::Reset()
{
    m_bytesWithoutCommand = 0;
    m_scannedSize = 0;
}

void FCommandReader::TrimJunk(QByteArray &buffer)
{
    int junk = buffer.indexOf(StartMarker);
    if (junk < 0) {
        int keep = StartMarker.size() - 1;
        while (keep > 0 && !buffer.endsWith(StartMarker.left(keep)))
            --keep;
        junk = qMax(0, buffer.size() - keep);
    }
    if (junk == 0)
        return;
    buffer.remove(0, junk);
    m_bytesWithoutCommand += junk;
}
