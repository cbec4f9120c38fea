/*
 * Looks up the ODBC drivers of the system and writes an odbcinst.ini that offers them under
 * Windows driver names. The constructor finds the paths, Install writes a section for each one
 * found, and the Has methods and MissingDriver answer from the same paths. The file lives in the
 * object's temporary folder, so the object must outlive the use of ODBC.
 */
#include "ZuTestOdbc.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTest>

namespace zutest {

QString FindOdbcDriver(const QString &fileName)
{
    // The first folder that has the file wins.
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                            "/usr/lib/odbc", "/usr/lib64", "/usr/local/lib"}) {
        const QString path = QString::fromLatin1(dir) + QLatin1Char('/') + fileName;
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

ZuTestOdbcDrivers::ZuTestOdbcDrivers()
    : m_sqlite(FindOdbcDriver(QStringLiteral("libsqlite3odbc.so")))
    , m_access(FindOdbcDriver(QStringLiteral("libmdbodbc.so")))
{
}

bool ZuTestOdbcDrivers::Install()
{
    QFile ini(m_folder.filePath(QStringLiteral("odbcinst.ini")));
    if (!m_folder.isValid() || !ini.open(QIODevice::WriteOnly))
        return false;
    if (!m_sqlite.isEmpty())
        ini.write("[SQL SERVER]\nDriver=" + m_sqlite.toUtf8() + "\n\n");
    if (!m_access.isEmpty())
        ini.write("[Microsoft Access Driver (*.mdb)]\nDriver=" + m_access.toUtf8() + "\n");
    ini.close();
    // unixODBC looks for odbcinst.ini in the folder this variable names.
    qputenv("ODBCSYSINI", QFile::encodeName(m_folder.path()));
    return true;
}

bool ZuTestOdbcDrivers::HasSqlServer() const
{
    return !m_sqlite.isEmpty();
}

bool ZuTestOdbcDrivers::HasAccess() const
{
    return !m_access.isEmpty();
}

void ZuTestOdbcDrivers::AddDriverRows()
{
    QTest::addColumn<QString>("driver");
    QTest::newRow("SQLite") << QStringLiteral("QSQLITE");
    QTest::newRow("SQL SERVER over ODBC") << QStringLiteral("QODBC");
}

QString ZuTestOdbcDrivers::MissingDriver(const QString &driver) const
{
    // QODBC needs two things: Qt's plug-in, checked here, and the system's ODBC driver, checked
    // next.
    if (!QSqlDatabase::isDriverAvailable(driver))
        return QStringLiteral("the Qt SQL driver %1 is not installed").arg(driver);
    if (driver == QLatin1String("QODBC") && !HasSqlServer())
        return QStringLiteral("the SQLite ODBC driver (libsqliteodbc) is not installed");
    return QString();
}

} // namespace zutest
