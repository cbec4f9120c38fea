#pragma once

#include <Glacier2/PermissionsVerifier.h>

#include <string>

namespace zuice {

// A Glacier2 permissions verifier over a check: any callable taking the user id and the password
// (8-bit texts, as the router hands them) and answering whether the login may pass. The reason
// of a refusal stays empty.
template <typename Check>
class ZuTPermissionsVerifierI : public Glacier2::PermissionsVerifier
{
public:
    explicit ZuTPermissionsVerifierI(const Check &check)
        : m_check(check)
    {
    }

    bool checkPermissions(const std::string &userId, const std::string &password, std::string &,
                          const Ice::Current &) const override
    {
        return m_check(userId, password);
    }

private:
    const Check m_check;
};

} // namespace zuice
