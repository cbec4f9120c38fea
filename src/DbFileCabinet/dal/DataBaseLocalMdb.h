#pragma once

#include "DataBaseLocalQSql.h"

namespace file_browser {

// The cabinet's local database file. The file is an SQLite database reached through Qt's own
// SQLite driver (standing in for the Access engine, which this platform lacks; the file keeps its
// ".mdb" name). Each thread gets its own connection, named by the path and the thread id; all of
// the object's connections go with it. The file is put in write-ahead-log mode (SQLite keeps
// "-wal" and "-shm" files beside it while it is open), so that readers and writers do not wait
// for each other. CabinetSchema makes a template file with its tables.
class DBFILECABINET_EXPORT DataBaseLocalMdb : public DataBaseLocalQSql
{
public:
    // Opens nothing; user and password are set on the connection only when not empty.
    DataBaseLocalMdb(const QString &path, const QString &user, const QString &password);
    DataBaseLocalMdb(const DataBaseLocalMdb &other);
    DataBaseLocalMdb &operator=(const DataBaseLocalMdb &other);
    ~DataBaseLocalMdb() override;

    QString GetPath() const;

private:
    LocalConnection GetDatabase() const override;

    QString m_path;
    QString m_user;
    QString m_password;
};

} // namespace file_browser
