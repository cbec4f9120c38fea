#pragma once

#include "zuqtbase_global.h"

#include <QObject>

class QtWebRequestThread;

// Lives on a request thread and hands the transport's responseReady to that thread.
class ZUQTBASE_EXPORT ThreadResponser : public QObject
{
    Q_OBJECT

public:
    explicit ThreadResponser(QtWebRequestThread *thread);
    ~ThreadResponser() override;

public slots:
    void OnResponse();

private:
    QtWebRequestThread *m_thread;
};
