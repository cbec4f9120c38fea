#pragma once

#include "zuice_global.h"
#include "LogI.h"
#include "ZuRouterAddressCheck.h"
#include "ZuRouterCheck.h"

#include <Glacier2/PermissionsVerifier.h>

namespace zuice {

// Puts a server's permissions verifier behind its router (ZuRouterCheck: the router's certificate
// and its addresses): a check that comes from anyone else is refused (false, with the same reason
// whatever the password) without asking the verifier, so the verifier cannot be used to try
// passwords past the router. Each refusal is logged with the caller, never with the login or the
// password.
class ZUICE_EXPORT ZuRouterOnlyVerifier : public Glacier2::PermissionsVerifier
{
public:
    ZuRouterOnlyVerifier(const Glacier2::PermissionsVerifierPtr &verifier,
                         const ZuRouterAddressCheck &check, const LogIPtr &log);
    ZuRouterOnlyVerifier(const Glacier2::PermissionsVerifierPtr &verifier, const ZuRouterCheck &check,
                         const LogIPtr &log);

    bool checkPermissions(const std::string &userId, const std::string &password,
                          std::string &reason, const Ice::Current &current) const override;

private:
    Glacier2::PermissionsVerifierPtr m_verifier;
    ZuRouterCheck m_check;
    LogIPtr m_log;
};

} // namespace zuice
