#include "ClientTranslater.h"
#include "ZuSentenceSplitter.h"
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
    m_workers.reserve(WorkerCount);
    for (int i = 0; i < WorkerCount; ++i)
        m_workers.push_back(
            std::make_unique<ZuTransThread>(host, tcpPort, udpPort, sslPort, timeout, &m_wakeUp));
    start();
}

void ClientTranslater::translateSentences(QUuid transID, long sentencesID,
                                          const QStringList &sentences)
{
    if (m_stop)
        return;
    TransJob job;
    job.transID = transID;
    job.sentencesID = sentencesID;
    job.pieces.reserve(sentences.size());
    for (const QString &sentence : sentences)
        job.pieces.append(ZuSentenceSplitter::splitSentence(sentence));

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

void ClientTranslater::_collect(ZuTransThread &worker, TransWordItemList &results, int &answered)
{
    if (worker.items().isEmpty())
        return;
    results += worker.takeItems();
    answered += worker.count();
}

void ClientTranslater::_translateJob(TransJob &job)
{
    TransWordItemList items;
    for (int i = 0; i < job.pieces.size(); ++i)
        items += ZuSentenceSplitter::makeItems(i, job.pieces.at(i));

    QElapsedTimer timer;
    timer.start();
    TransWordItemList results;
    int answered = 0;

    // Hand out the batches, each to the first idle worker, after collecting what it left.
    int next = 0;
    while (next < items.size() && !m_stop) {
        ZuTransThread *idle = nullptr;
        for (const auto &worker : m_workers) {
            if (!worker->isBusy()) {
                idle = worker.get();
                break;
            }
        }
        if (!idle) {
            _pause();
            continue;
        }
        _collect(*idle, results, answered);
        idle->startBatch(items.mid(next, BatchSize));
        next += BatchSize;
    }

    // Wait for the last batches. When ended, report what has come back so far: every batch that
    // was answered (or failed), also when its worker finished just now; the workers are being
    // stopped, so each ends promptly, and a batch broken off is left out.
    while (!m_stop) {
        bool busy = false;
        for (const auto &worker : m_workers) {
            if (worker->isBusy()) {
                busy = true;
                break;
            }
            _collect(*worker, results, answered);
        }
        if (!busy)
            break;
        _pause();
    }
    if (m_stop) {
        for (const auto &worker : m_workers) {
            worker->wait();
            if (!worker->brokenOff())
                _collect(*worker, results, answered);
        }
    }

    for (const TransWordItem &item : qAsConst(results))
        job.pieces[item.sentenceIndex][item.pieceIndex] = item.text;

    if (!results.isEmpty()) {
        QStringList sentences;
        sentences.reserve(job.pieces.size());
        for (const QStringList &pieces : qAsConst(job.pieces))
            sentences.append(ZuSentenceSplitter::joinPieces(pieces));
        emit sentencesTransOK(job.transID, job.sentencesID, sentences,
                              double(answered) / double(results.size()));
    }
    ZU_LOG(zulog::KindInfo, "翻译完毕：%d:%d", results.size(), int(timer.elapsed()));
}
