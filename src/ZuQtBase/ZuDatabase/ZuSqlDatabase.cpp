#include "ZuSqlDatabase.h"

#if !defined(ZU_UPDATER_BUILD)

#include "ZuMutex.h"

namespace zuqtbase {

ZuSqlDatabase::ZuSqlDatabase(const QSharedPointer<ZuMutex> &lock)
{
    lock->Lock();
    // The deleter unlocks instead of deleting and keeps the lock object alive until then.
    hold = QSharedPointer<ZuMutex>(lock.data(), [lock](ZuMutex *held) { held->Unlock(); });
}

} // namespace zuqtbase

#endif
