/*
 * Turns a growing receive buffer into commands. Each round of Read trims the front, lets
 * FCommand::TakeFrame cut one frame, and then counts the bytes as waste, calls the handler or
 * stops to wait for more. The waste count and the scanned size carry over between calls, so one
 * reader must stay with one buffer.
 */
#include "FCommandReader.h"
#include "FCommand.h"

#include <QDebug>

namespace {

const QByteArray StartMarker("[Ling");
const QByteArray EndMarker("[Zhi]");
// A scanned size below this may be only a tail that could begin a start marker, so it allows no
// shortcut.
constexpr int HeaderSize = 8;

} // namespace

bool FCommandReader::Read(QByteArray &buffer, const Handler &onCommand)
{
    m_framesTaken = 0;
    int dropped = 0;
    QString firstReason;
    const auto reportDropped = [&] {
        if (dropped > 0)
            qWarning("FCommandReader: dropped %d invalid frame(s), the first one %s", dropped, qPrintable(firstReason));
    };
    const auto refuse = [&] {
        reportDropped();
        qWarning("FCommandReader: more than %d bytes without a valid frame", FCommand::MaxFrameSize);
        return false;
    };

    for (;;) {
        TrimJunk(buffer);
        if (OverLimit(0))
            return refuse();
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
            // The next Read searches from four bytes before this size, because an end marker may
            // be split between two receives: at 100 the search starts at 96.
            m_scannedSize = buffer.size();
            break;
        }
        ++m_framesTaken;
        const int taken = before - buffer.size();
        if (result == FCommand::FrameResult::Dropped) {
            m_bytesWithoutCommand += taken;
            if (dropped++ == 0)
                firstReason = reason;
            continue;
        }
        // Until its last byte came, the frame itself counted as bytes without a valid frame.
        if (OverLimit(taken - 1))
            return refuse();
        m_bytesWithoutCommand = 0;
        onCommand(command);
    }
    reportDropped();
    // The unfinished rest is only weighed here, not added to the count, since its bytes are
    // counted when they are cut off later.
    if (OverLimit(buffer.size()))
        return refuse();
    return true;
}

void FCommandReader::Reset()
{
    m_bytesWithoutCommand = 0;
    m_scannedSize = 0;
    m_framesTaken = 0;
}

int FCommandReader::FramesTaken() const
{
    return m_framesTaken;
}

bool FCommandReader::OverLimit(qint64 pending) const
{
    return m_bytesWithoutCommand + pending > FCommand::MaxFrameSize;
}

void FCommandReader::TrimJunk(QByteArray &buffer)
{
    int junk = buffer.indexOf(StartMarker);
    if (junk < 0) {
        // Tries the longest possible beginning of a marker first: for "ab[Li" keep falls from 4 to
        // 3, so 2 bytes are junk.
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
