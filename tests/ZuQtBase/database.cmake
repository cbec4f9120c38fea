# The database layer: statements on SQLite and through ODBC, the connection pool, the updater form.
zu_add_test(tst_database SOURCES tst_database.cpp DatabaseTestRecords.h TestRecords.h LINKS ${_base})
