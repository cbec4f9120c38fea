#pragma once

#include <QSocketNotifier>

#include <memory>

// Ends the application's event loop when the process is asked to stop (SIGTERM or SIGINT), so
// that a demo server's objects are destroyed in order. One per process, made in main after the
// application object.
class ZuDemoQuitOnSignal
{
public:
    ZuDemoQuitOnSignal();
    ~ZuDemoQuitOnSignal();
    ZuDemoQuitOnSignal(const ZuDemoQuitOnSignal &) = delete;
    ZuDemoQuitOnSignal &operator=(const ZuDemoQuitOnSignal &) = delete;

    // False when the signal pipe could not be made (then signals end the process at once).
    bool isValid() const { return m_notifier != nullptr; }

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
