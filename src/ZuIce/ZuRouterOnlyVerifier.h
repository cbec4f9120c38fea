#pragma once

#include "zuice_global.h"
#include "LogI.h"
#include "ZuRouterAddressCheck.h"

#include <Glacier2/PermissionsVerifier.h>

namespace zuice {

// Puts a server's permissions verifier behind its router's addresses: a check that comes from
// another address is refused (false, with a reason) without asking the verifier, so the verifier
// cannot be used to try passwords past the router.
class ZUICE_EXPORT ZuRouterOnlyVerifier : public Glacier2::PermissionsVerifier
{
public:
    ZuRouterOnlyVerifier(const Glacier2::PermissionsVerifierPtr &verifier,
                         const ZuRouterAddressCheck &check, const LogIPtr &log);

    bool checkPermissions(const std::string &userId, const std::string &password,
                          std::string &reason, const Ice::Current &current) const override;

private:
    Glacier2::PermissionsVerifierPtr m_verifier;
    ZuRouterAddressCheck m_check;
    LogIPtr m_log;
};

} // namespace zuice
