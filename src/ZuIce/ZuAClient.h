#pragma once

#include "zuice_global.h"
#include "DeliveryMode.h"
#include "LogI.h"
#include "ZuIClient.h"
#include "ZuListener.h"

#include <Ice/Communicator.h>
#include <Ice/Initialize.h>

#include <condition_variable>
#include <mutex>
#include <string>

namespace zuice {

// The base of every Ice client of the suite. initialize builds the client's communicator with the
// IceSSL client files ("certs/cacert.pem", "c_rsa1024_pub.pem", "c_rsa1024_priv.pem"), the
// properties of the derived client (onAppendInitData), a dispatcher that runs callbacks at once,
// and a new listener that the derived client builds its typed callbacks on (onCreateListener).
// Failures of initialize are written to the client's log and answered with false; the log is made
// by the first initialize and kept for the client's lifetime.
//
// A repeated initialize destroys the communicator it replaces. A copy takes the settings only
// (delivery mode and time-out): it has no communicator and no log until its own initialize.
// Asynchronous outcomes arrive on Ice threads; what their handling throws is logged there, never
// thrown into Ice.
class ZUICE_EXPORT ZuAClient : public ZuIClient
{
public:
    ZuAClient(DeliveryMode mode, int timeout);
    ZuAClient(const ZuAClient &other);
    ZuAClient &operator=(const ZuAClient &other);
    ~ZuAClient() override;

    bool initialize() override;
    // A copy of the log's text; throws IceUtil::NullHandleException before the first initialize.
    std::string getLog() const override;
    // Throws ZuIceException("服务器问题：" + the exception's text).
    virtual void handleException(const IceUtil::Exception &exception) const;
    // Receives the new listener during every initialize.
    virtual void onCreateListener(ZuListenerPtr listener) = 0;
    // Adds the derived client's Ice properties after the base's.
    virtual void onAppendInitData(Ice::InitializationData &data) const = 0;
    // An asynchronous call failed: nothing for a destroyed communicator (the client's own
    // shutdown), otherwise handleInIceThread.
    virtual void exception(const IceUtil::Exception &exception) const;
    // An asynchronous call was answered, its request left, batched requests were flushed.
    virtual void response();
    virtual void sent();
    virtual void flushed();

    // 1 whatever the delivery mode: callers always take the synchronous road (the asynchronous
    // road answers an empty result while the server still works, and loses its failures).
    int deliveryModeIsBatch() const;
    // Sends the batched requests of the communicator; the outcome arrives at flushed or exception.
    // Throws ZuIceException when the client has no communicator.
    void flush();

    // Hands an Ice exception met on an Ice thread to handleException and writes what that throws
    // to the log instead of letting it reach Ice.
    void handleInIceThread(const IceUtil::Exception &exception) const;

protected:
    // Holds the client's communicator for the length of one call. initialize destroys a
    // communicator it replaces only once no call holds it any more (at the latest once the calls'
    // time-out has passed): Ice can lose a call that is still connecting while its communicator is
    // destroyed, and the caller would then wait for ever. A scope opened while the communicator is
    // being replaced stays closed, and the call is not to be made.
    class CallScope
    {
    public:
        explicit CallScope(const ZuAClient &client);
        ~CallScope();
        CallScope(const CallScope &) = delete;
        CallScope &operator=(const CallScope &) = delete;

        bool isOpen() const { return m_open; }

    private:
        const ZuAClient &m_client;
        bool m_open;
    };

    // The current communicator (null before the first initialize).
    Ice::CommunicatorPtr currentCommunicator() const;
    // Writes text to the log, if the client has one.
    void writeLog(const std::string &text) const;

    // Guards the handles below and, in derived clients, their own connection state.
    mutable std::mutex m_mutex;
    Ice::CommunicatorPtr m_communicator;
    Ice::Callback_Communicator_flushBatchRequestsPtr m_flushCallback;
    DeliveryMode m_deliveryMode;
    int m_timeout;
    LogIPtr m_log;

private:
    // Waits until no call holds a communicator, at most a little longer than a call may last.
    void waitForCalls() const;

    mutable int m_calls = 0;
    mutable std::condition_variable m_callsEnded;
};

} // namespace zuice
