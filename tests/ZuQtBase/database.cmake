# The database layer: statements on SQLite and through ODBC, the connection pool, the updater form.
# tst_database counts the rows SQLite hands out through SQLite's own interface.
find_package(SQLite3 REQUIRED)
zu_add_test(tst_database SOURCES tst_database.cpp DatabaseTestRecords.h TestRecords.h LINKS ${_base} SQLite::SQLite3)
zu_add_test(tst_database_pool SOURCES tst_database_pool.cpp DatabaseTestRecords.h LINKS ${_base})
# What the two builds do differently: one source, built against each build.
zu_add_test(tst_database_builds SOURCES tst_database_builds.cpp DatabaseTestRecords.h LINKS ${_base})
zu_add_test(tst_database_builds_updater SOURCES tst_database_builds.cpp DatabaseTestRecords.h
  LINKS ZuUpdate_QtBase ZuUpdate_Exception ZuUpdate_Log Qt5::Xml Qt5::Sql)
