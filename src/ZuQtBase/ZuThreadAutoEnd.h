#pragma once

#include "zuqtbase_global.h"

class ZuIThread;

// Asks a thread to end once: on the first End, at the latest when the guard goes. Never waits.
class ZUQTBASE_EXPORT ZuThreadAutoEnd
{
    Q_DISABLE_COPY(ZuThreadAutoEnd)

public:
    explicit ZuThreadAutoEnd(ZuIThread &thread);
    ~ZuThreadAutoEnd();

    void End();

private:
    ZuIThread &m_thread;
    bool m_ended = false;
};
