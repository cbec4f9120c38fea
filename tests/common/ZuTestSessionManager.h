#pragma once

#include "ZuTestSessionBook.h"

#include <Glacier2/Session.h>

#include <memory>

namespace zutest {

// The session manager of the test session server: one ZuTestSession per Glacier2 session, added to
// the requesting adapter under a new UUID and counted in the book.
class ZuTestSessionManager : public Glacier2::SessionManager
{
public:
    explicit ZuTestSessionManager(const std::shared_ptr<ZuTestSessionBook> &book);

    Glacier2::SessionPrx create(const std::string &userId, const Glacier2::SessionControlPrx &control,
                                const Ice::Current &current) override;

private:
    const std::shared_ptr<ZuTestSessionBook> m_book;
};

} // namespace zutest
