/*
 * Answers Glacier2's login question from the shared session book, with one reason for an unknown
 * user and a wrong password alike, so the two look the same to the client.
 */
#include "ZuTestPermissionsVerifier.h"

namespace zutest {

ZuTestPermissionsVerifier::ZuTestPermissionsVerifier(const std::shared_ptr<ZuTestSessionBook> &book)
    : m_book(book)
{
}

bool ZuTestPermissionsVerifier::checkPermissions(const std::string &userId, const std::string &password,
                                                 std::string &reason, const Ice::Current &) const
{
    if (m_book->Check(userId, password))
        return true;
    reason = "unknown user or wrong password";
    return false;
}

} // namespace zutest
