/*
 * Hands the message to ZuDBException, so a handler for that base catches this type too.
 */
#include "ZuDBSqlException.h"

namespace tillora {

ZuDBSqlException::ZuDBSqlException(const QString &message)
    : ZuDBException(message)
{
}

ZuDBSqlException::ZuDBSqlException(const ZuDBSqlException &other) = default;
ZuDBSqlException::~ZuDBSqlException() = default;

} // namespace tillora
