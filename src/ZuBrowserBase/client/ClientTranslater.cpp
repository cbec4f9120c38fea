#include "ClientTranslater.h"
#include "TransJobAssembly.h"
#include "TransWordCache.h"
#include "ZuTransClient.h"
#include "ZuTransThread.h"

#include "ZuLog.h"

#include <QElapsedTimer>

ClientTranslater::ClientTranslater() = default;

ClientTranslater::~ClientTranslater()
{
    end();
}

ClientTranslater &ClientTranslater::instance()
{
    static ClientTranslater translater;
    return translater;
}

void ClientTranslater::init(const std::string &host, long tcpPort, long udpPort, long sslPort,
                            int timeout)
{
    if (!m_workers.empty() || m_stop)
        return;
    m_serverAddress = zubs::ZuTransClient::serverAddress(host, tcpPort, sslPort);
    m_shownAddress = QStringLiteral("%1:%2").arg(QString::fromStdString(host)).arg(sslPort);
    m_workers.reserve(WorkerCount);
    for (int i = 0; i < WorkerCount; ++i)
        m_workers.push_back(std::make_unique<ZuTransThread>(
            host, tcpPort, udpPort, sslPort, timeout, &m_wakeUp,
            [this](ZuTransThread &worker) { return _batchDone(worker); }));
    start();
}

void ClientTranslater::translateSentences(QUuid transID, long sentencesID,
                                          const QStringList &sentences)
{
    if (m_stop)
        return;
    // The sentences are cut in the client's thread, while the first batches are out.
    TransJob job;
    job.transID = transID;
    job.sentencesID = sentencesID;
    job.sentences = sentences;

    ZuMutexLocker locker(m_jobMutex);
    m_jobs.append(job);
    m_wakeUp.release();
}

void ClientTranslater::end()
{
    m_stop = true;
    m_wakeUp.release();
    for (const auto &worker : m_workers)
        worker->requestStop();
    wait();
    m_workers.clear(); // each worker waits for its own thread

    ZuMutexLocker locker(m_jobMutex);
    m_jobs.clear();
}

void ClientTranslater::run()
{
    while (!m_stop) {
        TransJob job;
        bool found = false;
        {
            ZuMutexLocker locker(m_jobMutex);
            if (!m_jobs.isEmpty()) {
                job = m_jobs.takeFirst();
                found = true;
            }
        }
        if (found)
            _translateJob(job);
        else
            _pause();
    }
}

void ClientTranslater::_pause()
{
    // One wake-up ends the pause; the ones that came meanwhile are spent too, since the caller
    // looks at everything again anyway.
    if (m_wakeUp.tryAcquire(1, PollInterval))
        m_wakeUp.tryAcquire(m_wakeUp.available());
}

ClientTranslater::AnsweredBatch ClientTranslater::_takeBatch(ZuTransThread &worker)
{
    AnsweredBatch batch;
    batch.items = worker.takeItems();
    batch.count = worker.count();
    worker.takeLearnt(batch.learntTexts, batch.learntTranslations);
    batch.reachedServer = worker.reachedServer();
    if (!batch.reachedServer) {
        batch.failure = worker.failure();
        batch.failureReason = worker.failureReason();
    }
    return batch;
}

bool ClientTranslater::_batchDone(ZuTransThread &worker)
{
    const AnsweredBatch batch = _takeBatch(worker);
    QMutexLocker locker(&m_batchMutex);
    m_answered.append(batch);
    m_wakeUp.release();
    if (m_stop || m_readyBatches.isEmpty())
        return false;
    worker.continueWith(m_readyBatches.takeFirst());
    return true;
}

void ClientTranslater::_mergeAnswered(TransJobAssembly &assembly, JobTally &tally)
{
    QList<AnsweredBatch> batches;
    {
        QMutexLocker locker(&m_batchMutex);
        batches.swap(m_answered);
    }
    for (const AnsweredBatch &batch : qAsConst(batches))
        _putBack(batch, assembly, tally);
}

void ClientTranslater::_collect(ZuTransThread &worker, TransJobAssembly &assembly, JobTally &tally)
{
    if (worker.items().isEmpty())
        return;
    _putBack(_takeBatch(worker), assembly, tally);
}

void ClientTranslater::_putBack(const AnsweredBatch &batch, TransJobAssembly &assembly, JobTally &tally)
{
    TransWordCache::instance().insert(batch.learntTexts, batch.learntTranslations);
    tally.results += batch.items.size();
    tally.answered += batch.count;
    if (batch.reachedServer) {
        ++tally.reachedBatches;
    } else {
        ++tally.failedBatches;
        if (!batch.failure.isEmpty())
            tally.failure = batch.failure;
        if (!batch.failureReason.isEmpty())
            tally.failureReason = batch.failureReason;
    }
    assembly.merge(batch.items);
}

void ClientTranslater::_logJobEnd(const JobTally &tally, qint64 elapsedMs) const
{
    const QString reason = tally.failure.isEmpty() ? QStringLiteral("未知原因") : tally.failure;
    if (tally.reachedNoServer()) {
        ZU_LOG(zulog::KindError, "翻译失败：翻译服务器%s没有回答，%d段原文未翻译：%s",
               m_serverAddress.toUtf8().constData(), tally.results, reason.toUtf8().constData());
        return;
    }
    if (tally.failedBatches > 0)
        ZU_LOG(zulog::KindError, "翻译服务器%s有%d批没有回答，这些原文未翻译：%s", m_serverAddress.toUtf8().constData(),
               tally.failedBatches, reason.toUtf8().constData());
    ZU_LOG(zulog::KindInfo, "翻译完毕：%d:%d", tally.results, int(elapsedMs));
}

// The client's own work on a job runs beside the calls: its thread cuts the sentences a slice at
// a time, making the batches ready in the job's order, and hands each idle worker the next one
// (the first idle worker in list order) between the slices; a worker that answers a batch takes
// the next ready one itself and goes on, so the calls never wait for the client's thread. The
// answers are put back as they come.
void ClientTranslater::_translateJob(TransJob &job)
{
    QElapsedTimer timer;
    timer.start();
    TransJobAssembly assembly(job, BatchSize);
    JobTally tally;

    while (!m_stop) {
        _mergeAnswered(assembly, tally);
        bool handedOut = false;
        bool busy = false;
        {
            QMutexLocker locker(&m_batchMutex);
            for (const auto &worker : m_workers) {
                if (worker->isBusy()) {
                    busy = true;
                } else if (!m_readyBatches.isEmpty()) {
                    worker->startBatch(m_readyBatches.takeFirst());
                    handedOut = busy = true;
                }
            }
        }
        // Cut on while the first batches are out: the sooner every batch is ready, the less the
        // client's thread has to do later, when the answers come in.
        if (assembly.cutSentences(CutSlice)) {
            _queueBatches(assembly);
            continue;
        }
        _queueBatches(assembly);
        if (handedOut)
            continue;
        if (!busy && assembly.allCut() && assembly.pendingItems() == 0 && _nothingLeft())
            break;
        _pause();
    }
    // When ended, report what has come back so far: every batch that was answered (or failed),
    // also when its worker finished just now; the workers are being stopped, so each ends
    // promptly, and a batch broken off is left out.
    if (m_stop) {
        for (const auto &worker : m_workers) {
            worker->wait();
            if (!worker->brokenOff())
                _collect(*worker, assembly, tally);
        }
    }
    _mergeAnswered(assembly, tally);
    {
        QMutexLocker locker(&m_batchMutex);
        m_readyBatches.clear();
    }

    if (tally.results > 0)
        emit sentencesTransOK(job.transID, job.sentencesID, assembly.sentences(),
                              double(tally.answered) / double(tally.results));
    if (tally.reachedNoServer()) {
        const QString reason = tally.failureReason.isEmpty() ? QStringLiteral("未知原因") : tally.failureReason;
        emit sentencesTransFailed(job.transID, job.sentencesID,
                                  QStringLiteral("翻译服务器%1没有回答（%2）").arg(m_shownAddress, reason));
    }
    _logJobEnd(tally, timer.elapsed());
}

// Each batch made ready is looked up in the word cache here, off the workers' way: a piece found
// there goes out with its translation and is not sent.
void ClientTranslater::_queueBatches(TransJobAssembly &assembly)
{
    if (!assembly.hasBatch())
        return;
    QList<TransWordItemList> batches;
    while (assembly.hasBatch()) {
        TransWordItemList batch = assembly.takeBatch();
        QStringList texts;
        texts.reserve(batch.size());
        for (const TransWordItem &item : qAsConst(batch))
            texts.append(item.text);
        const QStringList cached = TransWordCache::instance().lookup(texts);
        for (int i = 0; i < batch.size(); ++i) {
            if (!cached.at(i).isEmpty()) {
                batch[i].text = cached.at(i);
                batch[i].fromCache = true;
            }
        }
        batches.append(batch);
    }
    QMutexLocker locker(&m_batchMutex);
    m_readyBatches += batches;
}

bool ClientTranslater::_nothingLeft() const
{
    QMutexLocker locker(&m_batchMutex);
    return m_readyBatches.isEmpty() && m_answered.isEmpty();
}
