/*
 * Builds, replaces and destroys a client's Ice communicator while calls and Ice callbacks may be
 * running on other threads. m_mutex guards the shared handles and is held only to copy, swap or
 * count; slow work and virtual hooks run outside it. Calls register through CallScope, and
 * initialize waits for them before it destroys the old communicator. Synchronous failures leave
 * through handleException, while those met on Ice threads end in the log.
 */
#include "ZuAClient.h"

#include "Dispatcher.h"
#include "ZuIceException.h"
#include "ZuIceRuntime.h"

#include <Ice/Ice.h>

#include <chrono>

namespace zuice {

ZuAClient::ZuAClient(DeliveryMode mode, int timeout)
    : m_deliveryMode(mode)
    , m_timeout(timeout)
{
}

ZuAClient::ZuAClient(const ZuAClient &other)
    : ZuIClient(other)
    , m_deliveryMode(other.m_deliveryMode)
    , m_timeout(other.m_timeout)
{
}

ZuAClient &ZuAClient::operator=(const ZuAClient &other)
{
    if (this != &other) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_deliveryMode = other.m_deliveryMode;
        m_timeout = other.m_timeout;
    }
    return *this;
}

ZuAClient::~ZuAClient()
{
    Ice::CommunicatorPtr communicator;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapped out under the lock but destroyed after it: a callback finishing during the
        // destruction may need m_mutex to write to the log.
        communicator.swap(m_communicator);
        m_flushCallback = nullptr;
    }
    ZuIceRuntime::destroy(communicator);
}

bool ZuAClient::initialize()
{
    LogIPtr log;
    Ice::CommunicatorPtr previous;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_log)
            m_log = new LogI;
        log = m_log;
        // From here until the new communicator is stored, a new CallScope finds null and stays
        // closed, so the wait below covers only calls already counted.
        previous.swap(m_communicator);
        m_flushCallback = nullptr;
    }
    // A replaced communicator would keep its threads and connections.
    if (previous)
        waitForCalls();
    ZuIceRuntime::destroy(previous);

    try {
        Ice::InitializationData data;
        data.properties = Ice::createProperties();
        ZuIceRuntime::setSslFiles(data.properties, "c");
        onAppendInitData(data);
        // Set after onAppendInitData, so a dispatcher put there by a derived client is replaced.
        data.dispatcher = new Dispatcher(this);
        ZuIceRuntime::registerSslPlugin();
        const Ice::CommunicatorPtr communicator = Ice::initialize(data);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_communicator = communicator;
        }

        // The communicator is already stored and m_mutex is free, so onCreateListener may call
        // currentCommunicator or take the lock itself.
        const ZuListenerPtr listener = new ZuListener(this);
        onCreateListener(listener);
        const Ice::Callback_Communicator_flushBatchRequestsPtr flushCallback =
            Ice::newCallback_Communicator_flushBatchRequests(listener, &ZuListener::exception,
                                                             &ZuListener::flushSent);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_flushCallback = flushCallback;
    } catch (const IceUtil::Exception &e) {
        log->message(ZuIceRuntime::describe(e));
        return false;
    }
    return true;
}

std::string ZuAClient::getLog() const
{
    LogIPtr log;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        log = m_log;
    }
    return log->GetBuffer();
}

void ZuAClient::handleException(const IceUtil::Exception &exception) const
{
    throw ZuIceException(QStringLiteral("服务器问题：") + QString::fromUtf8(exception.what()));
}

void ZuAClient::exception(const IceUtil::Exception &exception) const
{
    if (dynamic_cast<const Ice::CommunicatorDestroyedException *>(&exception))
        return;
    handleInIceThread(exception);
}

void ZuAClient::response()
{
}

void ZuAClient::sent()
{
}

void ZuAClient::flushed()
{
}

int ZuAClient::deliveryModeIsBatch() const
{
    return 1;
}

void ZuAClient::flush()
{
    try {
        Ice::CommunicatorPtr communicator;
        Ice::Callback_Communicator_flushBatchRequestsPtr callback;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            communicator = m_communicator;
            callback = m_flushCallback;
        }
        // A null communicator makes this arrow throw IceUtil::NullHandleException, which the catch
        // below hands to handleException.
        communicator->begin_flushBatchRequests(Ice::CompressBatchBasedOnProxy, callback);
    } catch (const IceUtil::Exception &e) {
        handleException(e);
    }
}

void ZuAClient::handleInIceThread(const IceUtil::Exception &exception) const
{
    // handleException is virtual and may throw other types; those outside std::exception offer no
    // text, so the original Ice exception is described instead.
    try {
        handleException(exception);
    } catch (const std::exception &e) {
        writeLog(e.what());
    } catch (...) {
        writeLog(ZuIceRuntime::describe(exception));
    }
}

ZuAClient::CallScope::CallScope(const ZuAClient &client)
    : m_client(client)
{
    std::lock_guard<std::mutex> lock(client.m_mutex);
    // Testing and counting under one lock leaves no gap: initialize either sees this call in
    // m_calls or has already taken the communicator away.
    m_open = bool(client.m_communicator);
    if (m_open)
        ++client.m_calls;
}

ZuAClient::CallScope::~CallScope()
{
    if (!m_open)
        return;
    std::lock_guard<std::mutex> lock(m_client.m_mutex);
    // Only the last call wakes the waiter: with two open, 2 to 1 is silent and 1 to 0 notifies.
    if (--m_client.m_calls == 0)
        m_client.m_callsEnded.notify_all();
}

void ZuAClient::waitForCalls() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A call without a time-out of its own may last for ever: then the communicator goes anyway.
    const std::chrono::milliseconds bound((m_timeout > 0 ? m_timeout : 10000) + 1000);
    // Waiting releases m_mutex, which ending calls need to lower the count. A time-out of 5000
    // gives up after 6000 ms, and 0 after 11000 ms.
    m_callsEnded.wait_for(lock, bound, [this] { return m_calls == 0; });
}

Ice::CommunicatorPtr ZuAClient::currentCommunicator() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_communicator;
}

void ZuAClient::writeLog(const std::string &text) const
{
    LogIPtr log;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        log = m_log;
    }
    if (log)
        log->message(text);
}

} // namespace zuice
