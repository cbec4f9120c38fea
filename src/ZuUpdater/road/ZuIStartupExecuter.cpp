/*
 * A flag shared by the explicit call and the destructor lets Execute through once.
 */
#include "ZuIStartupExecuter.h"

#include "ZuIStartup.h"

ZuIStartupExecuter::ZuIStartupExecuter(const zudeployer::ZuIStartup *startup)
    : m_startup(startup)
{
}

ZuIStartupExecuter::~ZuIStartupExecuter()
{
    ExecuteOnce();
}

void ZuIStartupExecuter::ExecuteOnce()
{
    if (m_executed)
        return;
    // Set first, so a call made from within Execute does nothing.
    m_executed = true;
    if (m_startup)
        m_startup->Execute();
}
