#include "ZuTransThread.h"
#include "ZuTransClient.h"

namespace {
const char *const TranslaterIdentity = "theTranslater";
}

ZuTransThread::ZuTransThread(const std::string &host, long tcpPort, long udpPort, long sslPort,
                             int timeout, QSemaphore *done, BatchDone batchDone)
    : m_done(done)
    , m_batchDone(std::move(batchDone))
    , m_host(host)
    , m_tcpPort(tcpPort)
    , m_udpPort(udpPort)
    , m_sslPort(sslPort)
    , m_timeout(timeout)
{
    _client();
}

ZuTransThread::~ZuTransThread()
{
    requestStop();
    wait();
    m_client.reset();
}

void ZuTransThread::startBatch(const TransWordItemList &items)
{
    m_items = items;
    m_busy = true;
    if (!isRunning())
        start();
    m_work.release();
}

void ZuTransThread::takeLearnt(QStringList &texts, QStringList &translations)
{
    texts.swap(m_learntTexts);
    translations.swap(m_learntTranslations);
    m_learntTexts.clear();
    m_learntTranslations.clear();
}

TransWordItemList ZuTransThread::takeItems()
{
    TransWordItemList items;
    items.swap(m_items);
    return items;
}

void ZuTransThread::requestStop()
{
    m_stop = true;
    {
        QMutexLocker locker(&m_clientMutex);
        if (m_client)
            m_client->abort();
    }
    m_work.release();
}

zubs::ZuTransClient *ZuTransThread::_client()
{
    QMutexLocker locker(&m_clientMutex);
    if (!m_client && !m_stop) {
        auto client = std::make_unique<zubs::ZuTransClient>(m_host, m_tcpPort, m_udpPort,
                                                            m_sslPort, m_timeout);
        if (client->Initialize(TranslaterIdentity)) {
            m_client = std::move(client);
        } else {
            m_failure = client->lastFailure();
            m_failureReason = client->lastReason();
        }
    }
    return m_client.get();
}

void ZuTransThread::run()
{
    for (;;) {
        m_work.acquire();
        if (m_busy) {
            // At once, with the items as handed in, when stopped.
            do
                _translateBatch();
            while (!m_stop && !m_brokenOff && m_batchDone && m_batchDone(*this));
            m_busy = false;
            if (m_done)
                m_done->release();
        }
        if (m_stop)
            return;
    }
}

// Leaves the items as handed in, none counted, when there is no client or the worker is stopped.
void ZuTransThread::_translateBatch()
{
    m_count = 0;
    m_brokenOff = true;
    m_reachedServer = false;
    m_learntTexts.clear();
    m_learntTranslations.clear();
    if (m_stop)
        return;
    zubs::ZuTransClient *client = _client();
    if (!client) {
        m_brokenOff = m_stop;
        return;
    }

    // Pieces answered from the cache when the batch was made count at once; the others are sent.
    QVector<int> misses;
    QStringList words;
    int count = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).fromCache) {
            ++count;
        } else {
            misses.append(i);
            words.append(m_items.at(i).text);
        }
    }

    // A batch of cached pieces only still makes one (empty) call. A reply of the wrong length ends
    // the calls at once; a failed batch leaves its pieces as they were, uncounted and unlearnt.
    QStringList answers;
    bool answered = false;
    for (int call = 0; call < MaxCalls; ++call) {
        if (m_stop)
            return;
        try {
            answered = client->TranslateWords(words, answers);
            m_reachedServer = true;
            break;
        } catch (const std::exception &) {
            // logged by the client; try again at once
            m_failure = client->lastFailure();
            m_failureReason = client->lastReason();
        }
    }

    m_brokenOff = m_stop && !answered;
    if (answered) {
        for (int i = 0; i < misses.size(); ++i) {
            if (answers.at(i).isEmpty())
                continue;
            m_items[misses.at(i)].text = answers.at(i);
            ++count;
        }
        m_learntTexts = words;
        m_learntTranslations = answers;
    }
    m_count = count;
}
