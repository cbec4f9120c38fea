#pragma once

#include "IFileTransListener.h"

#include <QMutex>
#include <QWaitCondition>

// Hears the download of the published configuration on a transfer thread (or, for a local copy,
// on the thread that asked for it). Its end wakes the waiting update thread; its failure ends the
// process at once with exit code 3 (no start-up command runs). Progress is ignored.
class FileWebConfigDownloadListener : public zuft::IFileTransListener
{
public:
    void OnFileTransfer(std::shared_ptr<zuft::File> file, std::int64_t total, std::int64_t done, bool finished,
                        bool failed) override;

    // Forgets an earlier end; called before the download is asked for.
    void Reset();
    // Returns once the download was reported finished (at once when it already was).
    void WaitFinished();

private:
    QMutex m_mutex;
    QWaitCondition m_finishedCondition;
    bool m_finished = false;
};
