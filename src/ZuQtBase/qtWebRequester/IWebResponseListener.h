#pragma once

#if !defined(ZU_UPDATER_BUILD)

#include "zuqtbase_global.h"

#include <QObject>

class QtSoapType;

// An asynchronous listener that deletes itself: OnWebResponseDummy hands the result to
// OnWebResponse and emits Finish, which deletes the object through the event loop of its thread
// (that thread needs an event loop).
class ZUQTBASE_EXPORT IWebResponseListener : public QObject
{
    Q_OBJECT

public:
    explicit IWebResponseListener(QObject *parent = nullptr);
    ~IWebResponseListener() override = 0;

    virtual void OnWebResponse(bool ok, const QtSoapType &result) = 0;
    void OnWebResponseDummy(bool ok, const QtSoapType &result);

signals:
    void Finish();
};

#endif
