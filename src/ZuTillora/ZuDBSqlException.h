#pragma once

#include "zutillora_global.h"
#include "ZuDBException.h"

namespace tillora {

// A failure of the farm's SQL back end that is not the database's own.
class ZUTILLORA_EXPORT ZuDBSqlException : public ZuDBException
{
public:
    explicit ZuDBSqlException(const QString &message);
    ZuDBSqlException(const ZuDBSqlException &other);
    ~ZuDBSqlException() override;
};

} // namespace tillora
