/*
 * Turns SIGTERM and SIGINT into a normal quit of the Qt event loop. The signal handler writes a
 * byte to a pipe, and a notifier watching the read end calls quit() from the event loop.
 */
#include "ZuDemoQuitOnSignal.h"

#include <QCoreApplication>

#include <csignal>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only write() is safe here; the event loop reads the pipe.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

ZuDemoQuitOnSignal::ZuDemoQuitOnSignal()
{
    if (::pipe(g_signalPipe) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, QCoreApplication::instance(),
                     &QCoreApplication::quit);
    // Installed last, so the handler finds the pipe open.
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
}

ZuDemoQuitOnSignal::~ZuDemoQuitOnSignal()
{
    if (!m_notifier)
        return;
    // Default handling returns before the pipe closes, so no handler writes to a closed
    // descriptor.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    m_notifier.reset();
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
}
