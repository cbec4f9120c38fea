# The database layer: statements over records (ZuIDatabase), the pooled per-thread connections of
# the main build (ZuADatabase) and the SQL Server, Access and SQLite back ends. The updater build
# compiles the same files into the older form without a pool.
list(APPEND ZUQTBASE_SOURCES
  ZuDatabase/ZuSqlConnectionRegistry.h ZuDatabase/ZuSqlConnectionRegistry.cpp
  ZuDatabase/ZuSqlStatementText.h ZuDatabase/ZuSqlStatementText.cpp
  ZuDatabase/ZuSqlDatabaseKey.h
  ZuDatabase/ZuSqlDatabase.h ZuDatabase/ZuSqlDatabase.cpp
  ZuDatabase/ZuIDatabase.h ZuDatabase/ZuIDatabase.cpp
  ZuDatabase/ZuADatabase.h ZuDatabase/ZuADatabase.cpp
  ZuDatabase/ZuDatabaseSqlserver.h ZuDatabase/ZuDatabaseSqlserver.cpp
  ZuDatabase/ZuDatabaseMdb.h ZuDatabase/ZuDatabaseMdb.cpp
  ZuDatabase/ZuDatabaseSqlite.h ZuDatabase/ZuDatabaseSqlite.cpp)
list(APPEND ZUQTBASE_LINKS Qt5::Sql)
