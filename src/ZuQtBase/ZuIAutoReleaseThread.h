#pragma once

#include "ZuIThread.h"

// A ZuIThread that deletes itself once run has returned, through the event loop of the thread it
// belongs to (the creating thread, which therefore needs an event loop). Its creator never deletes
// it and does not touch it after it has finished.
class ZUQTBASE_EXPORT ZuIAutoReleaseThread : public ZuIThread
{
public:
    ZuIAutoReleaseThread();
    ~ZuIAutoReleaseThread() override = 0;
};
