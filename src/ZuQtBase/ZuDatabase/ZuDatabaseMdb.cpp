#include "ZuDatabaseMdb.h"

#include "ZuSqlConnectionRegistry.h"

namespace zuqtbase {

namespace {
const QString kDriver = QStringLiteral("QODBC");
}

#if defined(ZU_UPDATER_BUILD)
ZuDatabaseMdb::ZuDatabaseMdb(const QString &filePath, const QString &user, const QString &password)
    : m_filePath(filePath)
    , m_user(user)
    , m_password(password)
{
}

ZuDatabaseMdb::~ZuDatabaseMdb()
{
    ZuSqlConnectionRegistry::RemoveOwn(_GetId());
}

ZuIDatabase::Connection ZuDatabaseMdb::_GetDatabase() const
{
    return ZuSqlConnectionRegistry::OpenForThread(_GetId(), kDriver, __ConnectionString(), m_user,
                                                  m_password);
}
#else
ZuDatabaseMdb::ZuDatabaseMdb(const QString &filePath, const QString &user, const QString &password,
                             int maxConnections)
    : ZuADatabase(user, password, maxConnections)
    , m_filePath(filePath)
{
}

ZuDatabaseMdb::~ZuDatabaseMdb() = default;

QString ZuDatabaseMdb::_getType() const
{
    return kDriver;
}

QString ZuDatabaseMdb::_getDbn() const
{
    return __ConnectionString();
}
#endif

QString ZuDatabaseMdb::_GetId() const
{
    return ZuSqlConnectionRegistry::ConnectionName({m_filePath, ZuSqlConnectionRegistry::ThreadIdText()});
}

QString ZuDatabaseMdb::__ConnectionString() const
{
    return QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb)};FIL={MS Access};DBQ=") + m_filePath;
}

} // namespace zuqtbase
