#pragma once

#if !defined(ZU_UPDATER_BUILD)

#include "zuqtbase_global.h"
#include "QtSoapType.h"
#include "QtWebRequesterSoap.h"
#include "QtWebResultListenerT.h"
#include "ZuDBException.h"
#include "ZuWebServiceAddress.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSharedPointer>
#include <QWaitCondition>

#include <memory>
#include <type_traits>
#include <utility>

// A web service called synchronously: Call makes one SOAP call on its own thread and blocks the
// calling thread until the result is there (at the latest when the call's time-out ends it).
class ZUQTBASE_EXPORT ZuWebService
{
public:
    explicit ZuWebService(const ZuWebServiceAddress &address);
    ZuWebService(const ZuWebService &other);
    ZuWebService &operator=(const ZuWebService &other);
    ~ZuWebService();

    ZuWebServiceAddress GetAddress() const;
    // Time-out of each call in ms (0 or less: none); 60 s unless set.
    void SetTimeout(int msecs);
    int GetTimeout() const;

    // Calls the method with the arguments and returns convert(return value), convert running on
    // the request thread. Throws ZuDBException("网络调用失败") when the call fails (transport,
    // time-out, any SOAP fault) or the converter throws.
    template <typename F>
    auto Call(const QString &method, const QList<QSharedPointer<IQtWebArgument>> &arguments, F convert) const
        -> std::decay_t<decltype(convert(std::declval<const QtSoapType &>()))>
    {
        using Result = std::decay_t<decltype(convert(std::declval<const QtSoapType &>()))>;
        // Shared with the listener, so that neither side outlives the state.
        struct State
        {
            QMutex lock;
            QWaitCondition answered;
            bool done = false;
            bool ok = false;
            Result result{};
        };
        const auto state = QSharedPointer<State>::create();

        auto onResult = [state, convert](bool ok, const QtSoapType &value) {
            Result converted{};
            bool success = ok;
            if (success) {
                try {
                    converted = convert(value);
                } catch (...) {
                    success = false;
                }
            }
            QMutexLocker locker(&state->lock);
            state->result = std::move(converted);
            state->ok = success;
            state->done = true;
            state->answered.wakeAll();
        };

        QtWebRequesterSoap requester(m_address.host, m_address.port, m_address.contract, m_address.path,
                                     m_address.nameSpace);
        requester.SetTimeout(m_timeout);
        auto listener = std::make_unique<QtWebResultListenerT<decltype(onResult)>>(std::move(onResult));
        requester.Request(method, arguments, listener.release());

        QMutexLocker locker(&state->lock);
        while (!state->done)
            state->answered.wait(&state->lock);
        if (!state->ok)
            throw ZuDBException(QStringLiteral("网络调用失败"));
        return state->result;
    }

private:
    ZuWebServiceAddress m_address;
    int m_timeout;
};

#endif
