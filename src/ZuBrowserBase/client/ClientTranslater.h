#pragma once

#include "zubrowserbase_global.h"
#include "TransJob.h"
#include "TransWordItem.h"
#include "ZuMutex.h"

#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class TransJobAssembly;
class ZuTransThread;

// The browser's translation client: a process-wide thread that takes the sentences of a page,
// cuts them into pieces (ZuSentenceSplitter), spreads the translatable pieces in batches of at
// most BatchSize over WorkerCount workers (each with its own Ice client), puts the answers back
// and reports each request, in queue order, with sentencesTransOK. Its own work (cutting, putting
// back, joining) runs while the calls are out, and a worker goes from one batch to the next
// without waiting for the client's thread.
//
// A request without any translatable piece gets no answer. A request being answered when the
// client is ended is reported with what came back so far. Pieces the server could not translate
// (no answer, a failed call, a reply of the wrong length) stay as they were and are not counted
// in transPercent. Each request ends with one log line: "翻译完毕" when the server was reached
// (or nothing had to be sent); a request none of whose batches reached the server is logged as a
// failure naming the server's address and Ice's reason instead, and is also reported, after its
// sentencesTransOK, with sentencesTransFailed.
class ZUBROWSERBASE_EXPORT ClientTranslater : public QThread
{
    Q_OBJECT

public:
    static constexpr int WorkerCount = 10;
    static constexpr int BatchSize = 250;
    // Longest pause of the client's thread when idle or while every worker is busy, in ms; a new
    // request or a finished batch ends the pause at once.
    static constexpr int PollInterval = 20;

    static ClientTranslater &instance();

    // Creates the workers (their Ice clients are created here, in the calling thread) and starts
    // the client's thread. timeout bounds every Ice call in ms (0: Ice's default). Only the first
    // call does anything, and none after end().
    void init(const std::string &host, long tcpPort, long udpPort, long sslPort, int timeout);

    // Queues a request and returns at once. Requests queued before init wait for it; requests
    // after end() are dropped.
    void translateSentences(QUuid transID, long sentencesID, const QStringList &sentences);

    // Stops the client: breaks off the calls in flight, waits for the client's thread (which reports
    // the request it was answering) and deletes the workers. Returns promptly even when the server
    // is unreachable or silent. After end() nothing is translated any more.
    void end();

signals:
    // From the client's own thread: one string per sentence of the request, in order, and the share
    // of translatable pieces that came back translated.
    void sentencesTransOK(QUuid transID, long sentencesID, QStringList sentences, double transPercent);
    // From the client's own thread, after sentencesTransOK of the same request, when none of the
    // request's batches reached the server: reason tells the user which server and what happened,
    // "翻译服务器<host>:<ssl port>没有回答（连接被拒绝）" (the reason of the last failed call).
    // A server that answered, with or without translations, is no failure.
    void sentencesTransFailed(QUuid transID, long sentencesID, QString reason);

protected:
    ClientTranslater();
    ~ClientTranslater() override;

    void run() override;

private:
    // Sentences cut in one step of a job, between two looks at the workers.
    static constexpr int CutSlice = 200;

    // One batch a worker answered: its items, how many came back translated, and what the server
    // taught the worker, for the word cache.
    struct AnsweredBatch
    {
        TransWordItemList items;
        int count = 0;
        QStringList learntTexts;
        QStringList learntTranslations;
        bool reachedServer = false;
        QString failure;
        QString failureReason;
    };

    // What the batches of one job gave: items put back, items translated, batches that reached
    // the server and batches that did not (with the last reason why, in full and for the user).
    struct JobTally
    {
        int results = 0;
        int answered = 0;
        int reachedBatches = 0;
        int failedBatches = 0;
        QString failure;
        QString failureReason;

        bool reachedNoServer() const { return failedBatches > 0 && reachedBatches == 0; }
    };

    static AnsweredBatch _takeBatch(ZuTransThread &worker);
    void _logJobEnd(const JobTally &tally, qint64 elapsedMs) const;

    void _translateJob(TransJob &job);
    // In a worker's thread: takes its answered batch and gives it the next ready one, if any.
    bool _batchDone(ZuTransThread &worker);
    void _mergeAnswered(TransJobAssembly &assembly, JobTally &tally);
    void _collect(ZuTransThread &worker, TransJobAssembly &assembly, JobTally &tally);
    // Stores what the batch taught in the word cache and puts its answers back into the job.
    void _putBack(const AnsweredBatch &batch, TransJobAssembly &assembly, JobTally &tally);
    void _queueBatches(TransJobAssembly &assembly);
    bool _nothingLeft() const;
    void _pause();

    ZuMutex m_jobMutex;
    std::atomic<bool> m_stop{false};
    QSemaphore m_wakeUp; // released by new requests, answered batches, idle workers and end()
    QList<TransJob> m_jobs;
    QString m_serverAddress; // for the log, set by init
    QString m_shownAddress;  // for the user: "host:ssl port", the endpoint asked first
    std::vector<std::unique_ptr<ZuTransThread>> m_workers;
    // Between the client's thread and the workers: the batches of the job cut and ready to go, in
    // order, and the batches answered and not yet put back.
    mutable QMutex m_batchMutex;
    QList<TransWordItemList> m_readyBatches;
    QList<AnsweredBatch> m_answered;
};
