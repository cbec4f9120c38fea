#include "ZuDatabaseHolder.h"

#include "ZuIDatabase.h"

namespace tillora {

ZuDatabaseHolder::ZuDatabaseHolder(ZuIDatabase *database)
    : m_database(database)
{
}

ZuDatabaseHolder::~ZuDatabaseHolder() = default;

std::shared_ptr<ZuIDatabase> ZuDatabaseHolder::current() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_database;
}

void ZuDatabaseHolder::replace(ZuIDatabase *database)
{
    std::shared_ptr<ZuIDatabase> previous(database);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_database.swap(previous);
    }
    // previous goes here, or with the last call still using it.
}

void ZuDatabaseHolder::clear()
{
    replace(nullptr);
}

} // namespace tillora
