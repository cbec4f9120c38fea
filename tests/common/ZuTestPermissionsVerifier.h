#pragma once

#include "ZuTestSessionBook.h"

#include <Glacier2/PermissionsVerifier.h>

#include <memory>

namespace zutest {

// The permissions verifier of the test session server: a login passes when the book has the user
// with that password.
class ZuTestPermissionsVerifier : public Glacier2::PermissionsVerifier
{
public:
    explicit ZuTestPermissionsVerifier(const std::shared_ptr<ZuTestSessionBook> &book);

    bool checkPermissions(const std::string &userId, const std::string &password, std::string &reason,
                          const Ice::Current &current) const override;

private:
    const std::shared_ptr<ZuTestSessionBook> m_book;
};

} // namespace zutest
