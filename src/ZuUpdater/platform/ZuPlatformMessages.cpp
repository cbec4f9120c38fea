/*
 * Installs a Qt message handler for the lifetime of one object, queues the platform plugin
 * messages and forwards the rest to the handler found before. Qt takes a plain function as
 * handler, so a file-level pointer leads from it back to the object.
 */
#include "ZuPlatformMessages.h"

#include <cstdio>

namespace {

ZuPlatformMessages *g_holder = nullptr;

} // namespace

ZuPlatformMessages::ZuPlatformMessages()
{
    // Set before the handler is installed, because Receive discards messages while there is no
    // holder.
    g_holder = this;
    m_previous = qInstallMessageHandler(&ZuPlatformMessages::Receive);
}

ZuPlatformMessages::~ZuPlatformMessages()
{
    // The old handler returns first, so nothing is added to the list while it is printed.
    qInstallMessageHandler(m_previous);
    g_holder = nullptr;
    for (const Held &held : qAsConst(m_held)) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.category.constData());
        Pass(held.type, context, held.message);
    }
}

void ZuPlatformMessages::Receive(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    ZuPlatformMessages *holder = g_holder;
    if (!holder)
        return;
    const QByteArray category(context.category ? context.category : "");
    // A fatal message is not held: Qt aborts the process once the handler returns.
    if (category.startsWith("qt.qpa.") && type != QtFatalMsg)
        holder->m_held.append({type, category, message});
    else
        holder->Pass(type, context, message);
}

void ZuPlatformMessages::Pass(QtMsgType type, const QMessageLogContext &context, const QString &message) const
{
    if (m_previous) {
        m_previous(type, context, message);
        return;
    }
    // Qt's own output: the message as its pattern makes it, on stderr.
    const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}
