#pragma once

#include "zuqtbase_global.h"
#include "IQtWebArgument.h"
#include "IQtWebResultListener.h"

#include <QList>
#include <QSharedPointer>
#include <QThread>

#include <memory>

class IQtWebRequester;
class QtSoapHttpTransport;
class QtSoapMessage;
class QtSoapType;

// The thread of one SOAP call: builds the request, sends it through its own transport, waits in
// its event loop for the answer and hands the result to the listener, which it owns.
class ZUQTBASE_EXPORT QtWebRequestThread : public QThread
{
    Q_OBJECT

public:
    QtWebRequestThread(const IQtWebRequester &service, const QString &method,
                       const QList<QSharedPointer<IQtWebArgument>> &arguments, IQtWebResultListener *listener);
    ~QtWebRequestThread() override;

    // For a thread that could not be started: tells the listener that the call failed.
    void DeliverStartFailure();

public slots:
    void _OnResponse();

protected:
    void run() override;

private:
    void Deliver(const QtSoapMessage &response);

    QtSoapHttpTransport *m_transport = nullptr;
    std::unique_ptr<IQtWebResultListener> m_listener;
    QString m_host;
    int m_port;
    QString m_contract;
    QString m_path;
    QString m_nameSpace;
    QString m_method;
    QList<QSharedPointer<IQtWebArgument>> m_arguments;
    int m_timeout;
    bool m_strictResponse;
    bool m_delivered = false;
};
