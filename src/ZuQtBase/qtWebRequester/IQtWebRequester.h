#pragma once

#include "zuqtbase_global.h"
#include "IQtWebArgument.h"
#include "IQtWebResultListener.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

// A web service to call: host, port, WCF contract (empty for a plain SOAP service), request path
// and the namespace of the service's operations, plus the time-out of each call.
class ZUQTBASE_EXPORT IQtWebRequester
{
public:
    IQtWebRequester(const QString &host, int port, const QString &contract, const QString &path,
                    const QString &nameSpace);
    IQtWebRequester(const IQtWebRequester &other);
    IQtWebRequester &operator=(const IQtWebRequester &other);
    virtual ~IQtWebRequester();

    // Starts one call of the method with the arguments (in list order) and returns at once. The
    // listener (may be null) is called once with the result and is deleted by the request.
    virtual bool Request(const QString &method, const QList<QSharedPointer<IQtWebArgument>> &arguments,
                         IQtWebResultListener *listener) = 0;

    QString GetHost() const;
    int GetPort() const;
    QString GetContract() const;
    QString GetPath() const;
    QString GetNameSpace() const;
    // Time-out of each call in ms (0 or less: none); 60 s unless set.
    void SetTimeout(int msecs);
    int GetTimeout() const;
    // Whether only the operation's own answer is taken. Off unless set: the result is the first
    // child of whatever element the answer's body holds. On: the body's element must be the
    // operation's response (method + "Response") and the result is its child method + "Result"
    // (the empty item when it has none); an answer of any other element fails the call (ok false,
    // the empty item as result) with a warning that names both.
    void SetStrictResponse(bool strict);
    bool IsStrictResponse() const;

private:
    QString m_host;
    int m_port;
    QString m_contract;
    QString m_path;
    QString m_nameSpace;
    int m_timeout;
    bool m_strictResponse = false;
};
