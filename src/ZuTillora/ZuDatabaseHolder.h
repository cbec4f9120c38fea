#pragma once

#include "zutillora_global.h"

#include <memory>
#include <mutex>

namespace tillora {

class ZuIDatabase;

// The database a farm server serves, shared by the server, its login check, its session manager
// and its sessions. Each call takes the current database for its whole run, so a database that
// the server replaces or drops is destroyed once the last call on it has returned, never under a
// running call.
class ZUTILLORA_EXPORT ZuDatabaseHolder
{
public:
    // Takes database over (null: none).
    explicit ZuDatabaseHolder(ZuIDatabase *database);
    ZuDatabaseHolder(const ZuDatabaseHolder &) = delete;
    ZuDatabaseHolder &operator=(const ZuDatabaseHolder &) = delete;
    ~ZuDatabaseHolder();

    // The current database, kept alive while the caller holds it; null when there is none.
    std::shared_ptr<ZuIDatabase> current() const;
    // Takes database over in place of the current one, which goes when its last call returns.
    void replace(ZuIDatabase *database);
    // Drops the current database likewise.
    void clear();

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<ZuIDatabase> m_database;
};

} // namespace tillora
