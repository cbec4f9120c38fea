/*
 * Carries out one SOAP call on its own thread. The constructor copies the service's settings, run
 * builds and submits the message and then waits in exec, and _OnResponse delivers the transport's
 * answer and ends that loop. When the thread never started, DeliverStartFailure takes the same way
 * out through Deliver. The m_delivered flag keeps the listener from hearing a second result.
 */
#include "QtWebRequestThread.h"
#include "IQtWebRequester.h"
#include "QtSoapHttpTransport.h"
#include "QtSoapMessage.h"
#include "QtSoapSimpleType.h"
#include "QtSoapUri.h"
#include "ThreadResponser.h"

#include <exception>

// The service is only read here and need not outlive the constructor. The argument objects are
// shared with the caller, not cloned, and run reads them later on the new thread, so they must not
// change meanwhile.
QtWebRequestThread::QtWebRequestThread(const IQtWebRequester &service, const QString &method,
                                       const QList<QSharedPointer<IQtWebArgument>> &arguments,
                                       IQtWebResultListener *listener)
    : m_listener(listener)
    , m_host(service.GetHost())
    , m_port(service.GetPort())
    , m_contract(service.GetContract())
    , m_path(service.GetPath())
    , m_nameSpace(service.GetNameSpace())
    , m_method(method)
    , m_arguments(arguments)
    , m_timeout(service.GetTimeout())
    , m_strictResponse(service.IsStrictResponse())
{
}

QtWebRequestThread::~QtWebRequestThread()
{
    // A run still in progress uses the members, so it has to end before they are destroyed.
    wait();
}

void QtWebRequestThread::run()
{
    // Created inside run so that it lives in this thread and its events are served by the exec
    // below; a transport built in the constructor would belong to the creating thread.
    QtSoapHttpTransport transport;
    transport.setTimeout(m_timeout);
    m_transport = &transport;
    ThreadResponser responser(this);
    connect(&transport, &QtSoapHttpTransport::responseReady, &responser, &ThreadResponser::OnResponse,
            Qt::DirectConnection);

    const bool wcf = !m_contract.isEmpty();
    // Nothing is put between namespace and contract, so the namespace must bring its own trailing
    // slash: "urn:x/", "IOrders" and "Get" give "urn:x/IOrders/Get", or "urn:x/Get" without a
    // contract.
    const QString action = wcf ? m_nameSpace + m_contract + QLatin1Char('/') + m_method : m_nameSpace + m_method;
    QtSoapSimpleType *actionHeader;
#if defined(ZU_UPDATER_BUILD)
    // The updater's services always get the WCF Action header.
    actionHeader = new QtSoapSimpleType(QtSoapQName(QStringLiteral("Action"), qtsoapuri::WcfAddressingNone()), action);
    actionHeader->setDotnetModel(true);
#else
    if (wcf) {
        actionHeader = new QtSoapSimpleType(QtSoapQName(QStringLiteral("Action"), qtsoapuri::WcfAddressingNone()), action);
        actionHeader->setDotnetModel(true);
    } else {
        actionHeader = new QtSoapSimpleType(QtSoapQName(QStringLiteral("Action"), qtsoapuri::Envelope()), action);
    }
#endif

    {
        // The message may go before the loop starts, because submitRequest has already turned it
        // into bytes.
        QtSoapMessage message;
        message.addHeaderItem(actionHeader);
        message.setMethod(m_method, m_nameSpace);
        for (const QSharedPointer<IQtWebArgument> &argument : qAsConst(m_arguments)) {
            if (argument)
                argument->AddToRequest(message);
        }
        transport.setHost(m_host, m_port);
        transport.setAction(action);
        transport.submitRequest(message, m_path);
    }

    exec();
    // Cleared while the transport still exists, so that a later _OnResponse returns early and does
    // not follow a dangling pointer.
    m_transport = nullptr;
}

void QtWebRequestThread::_OnResponse()
{
    if (m_delivered || !m_transport)
        return;
    const QtSoapMessage response = m_transport->getResponse();
    Deliver(response);
    quit();
}

void QtWebRequestThread::DeliverStartFailure()
{
    // Runs on the thread that called Request. The fault is built like the transport's own
    // failures, so the listener needs no special case.
    QtSoapMessage response;
    response.setFaultCode(QtSoapMessage::Client);
    response.setFaultString(QStringLiteral("Transport failed: no thread for the request"));
    Deliver(response);
}

void QtWebRequestThread::Deliver(const QtSoapMessage &response)
{
    if (m_delivered)
        return;
    // Set before the listener runs, so a second delivery attempted from within OnResult returns at
    // once.
    m_delivered = true;

    // Any Fault element counts, also a service-specific one that is no SOAP 1.1 fault code.
    const bool fault = response.isFault() || response.containsFault();
    if (fault)
        qDebug("SOAP call %s failed (%s): %s", qPrintable(m_method), qPrintable(response.errorString()),
               qPrintable(response.faultString().toString()));
    // An answer to another operation is no answer to this one.
    const bool foreign = !fault && m_strictResponse && !response.isResponseTo(m_method);
    if (foreign)
        qWarning("SOAP call %s refused: the answer is %s, not %sResponse", qPrintable(m_method),
                 qPrintable(response.method().isValid() ? response.method().name().name() : QStringLiteral("empty")),
                 qPrintable(m_method));
    // The checks above come first, so failures are logged even for a call without a listener.
    if (!m_listener)
        return;

    // A foreign answer yields the empty item and a good strict one the result looked up by method
    // name; faults take the plain returnValue even in strict mode, so the listener gets the
    // fault's item.
    const QtSoapType &result = foreign ? QtSoapType::emptyItem()
                               : !fault && m_strictResponse ? response.returnValue(m_method)
                                                            : response.returnValue();
#if !defined(ZU_UPDATER_BUILD)
    if (fault) {
        QDomDocument document{QString()};
        document.appendChild(result.toDomElement(document));
        qDebug("%s", qPrintable(document.toString(1)));
    }
#endif
    // Exceptions stop here so that _OnResponse still reaches quit; otherwise they would pass
    // through the event loop.
    try {
        m_listener->OnResult(!fault && !foreign, result);
    } catch (const std::exception &e) {
        qWarning("SOAP call %s: the result listener threw: %s", qPrintable(m_method), e.what());
    } catch (...) {
        qWarning("SOAP call %s: the result listener threw", qPrintable(m_method));
    }
}
