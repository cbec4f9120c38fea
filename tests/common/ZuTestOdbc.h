#pragma once

#include <QString>
#include <QTemporaryDir>

namespace zutest {

// The path of an ODBC driver library of this system (for example "libsqlite3odbc.so"); empty when
// it is not installed.
QString FindOdbcDriver(const QString &fileName);

// An odbcinst.ini of the test's own that maps the Windows driver names of the suite's connection
// strings to the drivers of this system: "SQL SERVER" to the SQLite ODBC driver, so that
// "DRIVER={SQL SERVER};SERVER=x;DATABASE=<file>" opens that SQLite file, and
// "Microsoft Access Driver (*.mdb)" to mdbtools' driver (which only reads, and ignores "DBQ="),
// each when it is installed. Install it before the process first uses ODBC.
class ZuTestOdbcDrivers
{
public:
    ZuTestOdbcDrivers();
    ZuTestOdbcDrivers(const ZuTestOdbcDrivers &) = delete;
    ZuTestOdbcDrivers &operator=(const ZuTestOdbcDrivers &) = delete;

    // Writes the file and points ODBCSYSINI at its folder for the rest of the process; false when
    // the file cannot be written.
    bool Install();
    // "SQL SERVER" reaches the SQLite ODBC driver.
    bool HasSqlServer() const;
    // "Microsoft Access Driver (*.mdb)" reaches mdbtools' driver.
    bool HasAccess() const;

    // The global data of a test run once per back end: a column "driver" with the rows "SQLite"
    // (QSQLITE) and "SQL SERVER over ODBC" (QODBC).
    static void AddDriverRows();
    // Why a test on the Qt SQL driver driver cannot run here; empty when it can.
    QString MissingDriver(const QString &driver) const;

private:
    QTemporaryDir m_folder;
    QString m_sqlite;
    QString m_access;
};

} // namespace zutest
