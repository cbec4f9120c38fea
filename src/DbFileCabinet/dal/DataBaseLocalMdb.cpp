#include "DataBaseLocalMdb.h"

namespace file_browser {

DataBaseLocalMdb::DataBaseLocalMdb(const QString &path, const QString &user, const QString &password)
    : m_path(path)
    , m_user(user)
    , m_password(password)
{
}

DataBaseLocalMdb::DataBaseLocalMdb(const DataBaseLocalMdb &other) = default;
DataBaseLocalMdb &DataBaseLocalMdb::operator=(const DataBaseLocalMdb &other) = default;
DataBaseLocalMdb::~DataBaseLocalMdb() = default;

QString DataBaseLocalMdb::GetPath() const
{
    return m_path;
}

LocalConnection DataBaseLocalMdb::GetDatabase() const
{
    // Write-ahead logging: readers (the GUI thread among them) never wait for a worker's write,
    // and writers no longer wait for readers, much as several users share an Access file.
    return OpenThreadConnection(m_path, QStringLiteral("QSQLITE"), m_path, m_user, m_password,
                                QStringLiteral("PRAGMA journal_mode=WAL"));
}

} // namespace file_browser
