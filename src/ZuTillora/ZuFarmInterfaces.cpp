// The out-of-line members of the farm service interfaces.
#include "ZuITilloraClient.h"

#include <algorithm>

namespace tillora {

ZuIDatabase::ZuIDatabase() = default;
ZuIDatabase::ZuIDatabase(const ZuIDatabase &) = default;
ZuIDatabase &ZuIDatabase::operator=(const ZuIDatabase &) = default;
ZuIDatabase::~ZuIDatabase() = default;

ZuListPair<ZuOperateLog> ZuIDatabase::getOperateLogsOfUser(const QString &userId, const QDateTime &start,
                                                           const QDateTime &end, long pageSize, long pageNumber)
{
    QList<ZuOperateLogPtr> entries;
    // Page size 0 asks for every row in both calls, because the pages can be cut only after the
    // devices' entries are merged.
    for (const ZuDevicePtr &device : getDevices(userId, 0, 0).second)
        entries += getOperateLogsByDevice(device->getKeyGuid(), start, end, 0, 0).second;
    // Entries arrive in one block per device. The stable sort merges the blocks by time and leaves
    // entries of equal time in device order.
    std::stable_sort(entries.begin(), entries.end(), [](const ZuOperateLogPtr &a, const ZuOperateLogPtr &b) {
        return a->getDateTime() < b->getDateTime();
    });
    if (pageSize <= 0)
        return qMakePair(entries.size(), entries);
    // Multiplied in 64 bits, so 32-bit arguments cannot overflow. Page size 20 and page 3 give 40.
    const qint64 first = pageNumber >= 1 ? qint64(pageSize) * (pageNumber - 1) : 0;
    // A page past the end still reports the full count. After this test first is below the list's
    // size, so its cast to int loses nothing.
    if (first >= entries.size())
        return qMakePair(entries.size(), QList<ZuOperateLogPtr>());
    // mid shortens the last page itself: 45 entries, size 20 and page 3 give entries 40 to 44.
    return qMakePair(entries.size(), entries.mid(static_cast<int>(first), static_cast<int>(pageSize)));
}

ZuListPair<ZuCentralControl> ZuIDatabase::getCentralControlsByID(const QString &, long, long)
{
    return ZuListPair<ZuCentralControl>();
}

ZuIMobile::ZuIMobile() = default;
ZuIMobile::ZuIMobile(const ZuIMobile &) = default;
ZuIMobile &ZuIMobile::operator=(const ZuIMobile &) = default;
ZuIMobile::~ZuIMobile() = default;

ZuICentralControl::ZuICentralControl() = default;
ZuICentralControl::ZuICentralControl(const ZuICentralControl &) = default;
ZuICentralControl &ZuICentralControl::operator=(const ZuICentralControl &) = default;
ZuICentralControl::~ZuICentralControl() = default;

ZuITilloraClient::ZuITilloraClient() = default;
ZuITilloraClient::ZuITilloraClient(const ZuITilloraClient &) = default;
ZuITilloraClient &ZuITilloraClient::operator=(const ZuITilloraClient &) = default;
ZuITilloraClient::~ZuITilloraClient() = default;

} // namespace tillora
