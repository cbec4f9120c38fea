#pragma once

#include "zubrowser_global.h"

#include "ZuIThread.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QThread;
class ZuBConfigAdmini;

namespace zuft {
class FileTransferThread;
}

// Brings the browser's configuration files up to date from the configuration server at start:
// first the index "configAdmini.xml", then every file the index lists, each copied by one
// transfer (HTTP device to disk device in the working folder, blocks of BlockSize bytes) while
// the GUI thread waits in a nested event loop for its end or its time-out. The first failure ends
// the series; the browser then goes on with the local files. A failed or interrupted copy leaves
// the old local file whole (the disk device replaces it only when the copy is complete).
//
// What comes from the server is checked before it is used: a listed name must be a plain file
// name (isPlainConfigName: never a folder, another extension, "user.config" or the updater) and
// a listed address must be http or https; anything else is not fetched and counts as a failure.
// A listed time-out of 0 or less reads as IndexTimeoutMs, one above MaxTimeoutMs as MaxTimeoutMs.
//
// The wait loses no wake-up: the transfer's end and the time-out reach the loop queued, and the
// transfer's end is tested before the loop runs. Only the transfer's end report is success; a
// transfer that stops without one failed. A transfer still running when its wait ended (a slow
// or silent server) goes on by itself and stops at its own HTTP time-out, which is its wait's;
// endRunning ends those still running and waits for them (the main window's close event, and
// the destructor).
class ZUBROWSER_EXPORT ZuBConfigDownload : public QObject
{
    Q_OBJECT

public:
    static constexpr int IndexTimeoutMs = 5000;
    static constexpr int MaxTimeoutMs = 60000;
    static constexpr long BlockSize = 102400;
    static const char IndexFileName[];
    static const char IndexFolder[];

    // Called after a transfer started and before its wait runs (tests hold the wait back here).
    using BeforeWait = std::function<void(QThread *transfer)>;

    explicit ZuBConfigDownload(QObject *parent = nullptr);
    ~ZuBConfigDownload() override;

    // "http://" + host + ":" + port + "/browser_config".
    static QString indexAddress(const QString &host, int port);
    // The wait for a listed file: OutTime, read as described above.
    static int listedTimeout(int outTime);

    // Copies fileName from baseAddress + "/" + fileName into the working folder. True when the
    // transfer reported its end within timeoutMs and no failure.
    bool download(const QByteArray &fileName, const QString &baseAddress, int timeoutMs);

    // The whole series: the index from indexAddress with IndexTimeoutMs, read into index (from
    // the working folder), then each listed file. True when every download worked.
    bool run(const QString &indexAddress, ZuBConfigAdmini &index);

    // Ends the transfers still running and waits until they have stopped.
    void endRunning();
    // Transfers started here that have not finished yet.
    int runningCount() const;

    void setBeforeWait(BeforeWait hook) { m_beforeWait = std::move(hook); }

private:
    void forgetFinished();

    ZuForceEndFlag m_forceEnd;
    QList<QPointer<zuft::FileTransferThread>> m_transfers;
    BeforeWait m_beforeWait;
};
