#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace zutest {

// An X server of the test's own (Xvfb) for cases that need a real windowing system: it picks a
// free display number itself, so several tests may start one at the same time, and is stopped
// with the object.
class ZuTestXServer
{
public:
    ZuTestXServer();
    ~ZuTestXServer();
    ZuTestXServer(const ZuTestXServer &) = delete;
    ZuTestXServer &operator=(const ZuTestXServer &) = delete;

    // False with the reason in error (Xvfb missing, or it did not come up within timeoutMs).
    // moreArguments go to Xvfb as they are (for example "-extension", "GLX" for a server
    // without GLX).
    bool Start(QString *error = nullptr, int timeoutMs = 30000, const QStringList &moreArguments = QStringList());
    // ":<number>", for DISPLAY; empty until started.
    QString Display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

} // namespace zutest
