#pragma once

#include "dbfilecabinet_global.h"

#include <QObject>

class QtSoapType;

namespace file_browser {

// Receives the answer of a remote database call made with a listener. The call returns at once;
// later, on the request's thread, DeliverResponse hands (ok, the reply's return value) to
// OnWebResponse and then emits Finish (queued to receivers in other threads). The listener never
// deletes itself: its owner keeps it alive until Finish.
class DBFILECABINET_EXPORT IWebResponseListener : public QObject
{
    Q_OBJECT

public:
    explicit IWebResponseListener(QObject *parent = nullptr);
    ~IWebResponseListener() override;

    // ok is false for every failed call; the result is valid only during the call.
    virtual void OnWebResponse(bool ok, const QtSoapType &result) = 0;
    void DeliverResponse(bool ok, const QtSoapType &result);

signals:
    void Finish();
};

} // namespace file_browser
