/*
 * Collects Qt messages through one process-wide handler, which finds the live capture through
 * g_current because a plain function pointer carries no object. The handler can run on any thread,
 * so g_mutex guards that pointer and the message list, and readers get copies.
 */
#include "ZuTestWarningCapture.h"

#include <QMutex>

namespace zutest {

namespace {
QMutex g_mutex;
ZuTestWarningCapture *g_current = nullptr;

// Messages of the test platform itself (no runtime folder; the offscreen platform cannot grab
// the mouse for a pop-up menu), not of the code under test.
bool isPlatformNoise(const QString &message)
{
    return message.contains(QLatin1String("XDG_RUNTIME_DIR"))
        || message.contains(QLatin1String("This plugin does not support grabbing"));
}
} // namespace

ZuTestWarningCapture::ZuTestWarningCapture(bool alsoNotes)
    : m_alsoNotes(alsoNotes)
{
    QMutexLocker lock(&g_mutex);
    g_current = this;
    // Still under the lock: a message from another thread that reaches the new handler waits until
    // m_previous is set, else it would not be forwarded.
    m_previous = qInstallMessageHandler(&ZuTestWarningCapture::handle);
}

ZuTestWarningCapture::~ZuTestWarningCapture()
{
    QMutexLocker lock(&g_mutex);
    qInstallMessageHandler(m_previous);
    g_current = nullptr;
}

QStringList ZuTestWarningCapture::warnings() const
{
    QMutexLocker lock(&g_mutex);
    return m_warnings;
}

QStringList ZuTestWarningCapture::matching(const QString &text) const
{
    QMutexLocker lock(&g_mutex);
    QStringList result;
    for (const QString &warning : m_warnings) {
        if (warning.contains(text))
            result.append(warning);
    }
    return result;
}

void ZuTestWarningCapture::clear()
{
    QMutexLocker lock(&g_mutex);
    m_warnings.clear();
}

void ZuTestWarningCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&g_mutex);
        if (g_current) {
            previous = g_current->m_previous;
            const bool note = type == QtDebugMsg || type == QtInfoMsg;
            // Platform noise is only kept out of the list; it is still forwarded below.
            if ((!note || g_current->m_alsoNotes) && !isPlatformNoise(message))
                g_current->m_warnings.append(message);
        }
    }
    // Called with the lock released: g_mutex is not recursive, so a previous handler that read the
    // capture would deadlock.
    if (previous)
        previous(type, context, message);
}

} // namespace zutest
