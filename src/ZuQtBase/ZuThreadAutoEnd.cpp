/*
 * Forwards the first End, explicit or from the destructor, and drops later ones.
 */
#include "ZuThreadAutoEnd.h"
#include "ZuIThread.h"

ZuThreadAutoEnd::ZuThreadAutoEnd(ZuIThread &thread)
    : m_thread(thread)
{
}

ZuThreadAutoEnd::~ZuThreadAutoEnd()
{
    End();
}

void ZuThreadAutoEnd::End()
{
    if (m_ended)
        return;
    m_ended = true;
    m_thread.End();
}
