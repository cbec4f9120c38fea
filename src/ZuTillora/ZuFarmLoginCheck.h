#pragma once

#include "zutillora_global.h"

#include <memory>
#include <string>

namespace tillora {

class ZuDatabaseHolder;

// The login check of the farm server: a login passes when the server's database has a user whose
// IdCard is the user id and whose stored password equals the given one exactly (compared in
// constant time). An empty password, given or stored, a missing user and a failing database all
// refuse. Neither the user id nor the password is ever logged.
class ZUTILLORA_EXPORT ZuFarmLoginCheck
{
public:
    explicit ZuFarmLoginCheck(const std::shared_ptr<ZuDatabaseHolder> &database);

    // Both texts in UTF-8, as the router hands them.
    bool operator()(const std::string &userId, const std::string &password) const;

    // Equal texts, compared in a time that depends on their lengths only.
    static bool sameText(const std::string &a, const std::string &b);

private:
    std::shared_ptr<ZuDatabaseHolder> m_database;
};

} // namespace tillora
