#pragma once

#include "zubrowserbase_global.h"
#include "TransWordItem.h"

#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace zubs {
class ZuTransClient;
}

// One worker of the translation client: for each batch handed in, it counts the pieces the client
// answered from the process-wide TransWordCache, sends the others in one transWord call over its
// own Ice client (tried up to MaxCalls times) and leaves the answered items for the client to
// collect, with what the server taught it (takeLearnt), which the client stores in the cache. So
// the worker's way from one call to the next holds no look-up and no lock of the cache.
// Its thread starts with the first batch and then waits for the next one, so handing out a batch
// costs no new thread. A worker given a batchDone hook hands each answered batch to it and goes on
// at once with the next batch the hook gives, without waiting for the client's thread.
//
// The batch (items and count) belongs to the client while the worker is idle (isBusy() false) and
// to the worker from startBatch until its answer is in; nothing else guards it.
class ZUBROWSERBASE_EXPORT ZuTransThread : public QThread
{
    Q_OBJECT

public:
    // Calls of transWord per batch at most.
    static constexpr int MaxCalls = 9;

    // Called in the worker's thread when a batch is answered, while the worker still holds it: it
    // may take the items (takeItems, count) and give the next batch (continueWith), returning true
    // to have the worker go on with it. Not called for a batch broken off, nor once stopped.
    using BatchDone = std::function<bool(ZuTransThread &worker)>;

    // Creates and initialises the Ice client at once, in the constructing thread; when that fails
    // the worker tries again at its next batch. done, when given, is released whenever the worker
    // becomes idle.
    ZuTransThread(const std::string &host, long tcpPort, long udpPort, long sslPort, int timeout,
                  QSemaphore *done = nullptr, BatchDone batchDone = BatchDone());
    // Stops the worker (a call in flight is broken off), waits for its thread, then frees the client.
    ~ZuTransThread() override;

    // Hands over a batch and sets the worker on it (starting its thread the first time).
    void startBatch(const TransWordItemList &items);
    // True from startBatch until the batch is answered.
    bool isBusy() const { return m_busy; }

    const TransWordItemList &items() const { return m_items; }
    TransWordItemList takeItems();
    // The texts the last batch sent and the server's translations of them, when the calls
    // succeeded (else both empty), for TransWordCache::insert; taken once.
    void takeLearnt(QStringList &texts, QStringList &translations);
    // The next batch, given by the batchDone hook.
    void continueWith(const TransWordItemList &items) { m_items = items; }
    // How many items of the last batch came back translated (from the cache or the server).
    int count() const { return m_count; }
    // Whether a call of the last batch reached the server (an answer of any length); when none
    // did, failure() says why (Ice's reason, or why the Ice client could not start), and
    // failureReason() says it in short for the user (ZuTransClient::lastReason).
    bool reachedServer() const { return m_reachedServer; }
    QString failure() const { return m_failure; }
    QString failureReason() const { return m_failureReason; }

    // Asks the worker to end: no further call is made, a call in flight fails at once and the
    // thread ends. Any thread.
    void requestStop();
    // True when the last batch was ended by requestStop before an answer came: its items are as
    // handed in, and none of them was tried to the end.
    bool brokenOff() const { return m_brokenOff; }

protected:
    void run() override;

private:
    zubs::ZuTransClient *_client();
    void _translateBatch();

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_busy{false};
    QSemaphore m_work; // released by startBatch and requestStop
    QSemaphore *m_done;
    BatchDone m_batchDone;
    std::string m_host;
    long m_tcpPort;
    long m_udpPort;
    long m_sslPort;
    int m_timeout;
    int m_count = 0;
    bool m_brokenOff = false;
    bool m_reachedServer = false;
    QString m_failure;
    QString m_failureReason;
    TransWordItemList m_items;
    QStringList m_learntTexts;
    QStringList m_learntTranslations;
    QMutex m_clientMutex; // guards creating the client against requestStop
    std::unique_ptr<zubs::ZuTransClient> m_client;
};
