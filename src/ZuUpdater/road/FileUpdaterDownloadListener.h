#pragma once

#include "IFileTransListener.h"

#include <QMutex>
#include <QObject>
#include <QString>

class QWaitCondition;

namespace zudeployer {
class ZuIConfig;
}

// Hears the downloads of the update files, on the transfer threads (several may report at once)
// or, for a local copy, on the thread that asked for the file. Each finished file that names a
// published file is handled (a zip unpacks) and checked (OnDownloaded); a good one is recorded in
// "download_config.xml", a bad one is deleted with its partial files and counted, so the waiting
// step still ends but fails, and the next run fetches it from scratch. The 101st failed attempt of
// the run ends the process at once with exit code 3. Counts, the wake-up test and the record are
// handled under one mutex, which the waiting step shares.
class FileUpdaterDownloadListener : public QObject, public zuft::IFileTransListener
{
    Q_OBJECT

public:
    // waitCondition and published are borrowed; both outlive the listener.
    FileUpdaterDownloadListener(QWaitCondition *waitCondition, const zudeployer::ZuIConfig *published,
                                QObject *parent = nullptr);

    void OnFileTransfer(std::shared_ptr<zuft::File> file, std::int64_t total, std::int64_t done, bool finished,
                        bool failed) override;

    // The number of files of the step; set before the first file is handed over.
    void SetTotal(int total);
    // One more file handed over; called before the transfer is asked for it, without the lock held
    // across that call.
    void AddPushed();
    // Waits, without time-out, until every file handed over has been reported finished.
    void WaitAllFinished();
    // The finished files that were refused (bad or unrecordable).
    int BadCount() const;

    // The published name of a transferred path: without the project folder and the ".xml" that
    // the server's names carry.
    static QString PublishedName(const QString &path, const QString &projectName);

signals:
    void curTaskShow(QString curTask);
    void progressBarStep(int step);

private:
    // Handles and records one finished file; false when it must not be used.
    bool Accept(const QString &name) const;
    bool AllFinished() const;

    mutable QMutex m_mutex;
    QWaitCondition *m_waitCondition;
    const zudeployer::ZuIConfig *m_published;
    int m_total = 0;
    int m_pushed = 0;
    int m_finished = 0;
    int m_failures = 0;
    int m_bad = 0;
};
