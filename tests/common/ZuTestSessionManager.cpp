/*
 * Gives each new Glacier2 session a servant of its own, all of them sharing the one book.
 */
#include "ZuTestSessionManager.h"

#include "ZuTestSession.h"

#include <Ice/Ice.h>

namespace zutest {

ZuTestSessionManager::ZuTestSessionManager(const std::shared_ptr<ZuTestSessionBook> &book)
    : m_book(book)
{
}

Glacier2::SessionPrx ZuTestSessionManager::create(const std::string &userId,
                                                  const Glacier2::SessionControlPrx &,
                                                  const Ice::Current &current)
{
    const Ice::ObjectPrx proxy = current.adapter->addWithUUID(new ZuTestSession(userId, m_book));
    // Counted only after the add succeeded, and before the caller gets the proxy.
    m_book->SessionCreated(userId);
    return Glacier2::SessionPrx::uncheckedCast(proxy);
}

} // namespace zutest
