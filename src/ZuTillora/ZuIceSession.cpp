/*
 * Serves the farm operations of one logged-in client, converting between wire types and records.
 * Data operations take the current database, resolve the login, test the requested user, central
 * control or device against it, and then run the query. There are two scopes: own covers the
 * user's central controls, and farm adds those whose identifier is the login name. A request
 * outside its scope gets an empty list, null, false or no effect, not an error. Messages to other
 * clients go through relay.
 */
#include "ZuIceSession.h"

#include "ZuDatabaseHolder.h"
#include "ZuRefusalLog.h"
#include "ZuWireText.h"

#include "ZuDBException.h"

#include <Ice/Ice.h>

namespace tillora {

namespace {

// The count is that of the whole query and may exceed the sequence's length, as with 45 matches
// and a page of 20. Each record is dereferenced, so none may be null.
template <typename Pair, typename Record>
IceInternal::Handle<Pair> wirePair(const ZuListPair<Record> &page)
{
    decltype(Pair::second) sequence;
    for (const QSharedPointer<Record> &record : page.second)
        sequence.push_back(record->toIce());
    return new Pair(page.first, sequence);
}

// Page numbers of the wire's 64-bit fields, held to the 32-bit range the database takes.
long pageArgument(Ice::Long number)
{
    // Clamping keeps a huge number huge: 4294967297 becomes 2147483647, where cutting it to 32
    // bits would give 1.
    return ZuWireText::clampToInt(number);
}

} // namespace

ZuIceSession::ZuIceSession(const std::string &name, const ZuFarmPushStorePtr &store,
                           const std::shared_ptr<ZuDatabaseHolder> &database,
                           const zuice::ZuRouterSessionsPtr &routerSessions,
                           const std::shared_ptr<const zuice::ZuRouterCallbackCheck> &callbacks)
    : ZuTSession(name, store, routerSessions, callbacks)
    , m_database(database)
{
}

bool ZuIceSession::sendMessageToCentralControl(const std::string &text1, const std::string &centralControlUser,
                                               const std::string &text2, Ice::Long number,
                                               const Ice::ByteSeq &data, const Ice::Current &)
{
    // Capturing by reference works because relay returns the call's answer, so the lambda runs
    // while the arguments still exist.
    return relay(centralControlUser, [&](const CallbackClientPrx &target) {
        return target->backMessageToCentralControl(text1, text2, number, data);
    });
}

bool ZuIceSession::sendMessageToMobile(const std::string &mobileUser, Ice::Long number, const Ice::ByteSeq &data,
                                       const Ice::Current &)
{
    return relay(mobileUser, [&](const CallbackClientPrx &target) { return target->backMessageToMobile(number, data); });
}

CentralControlListPairPtr ZuIceSession::getCentralControls(const std::string &userId, Ice::Int pageSize,
                                                           Ice::Int pageNumber, const Ice::Current &)
{
    const std::shared_ptr<ZuIDatabase> db = database();
    // Another user's id gets the same answer as an own user without central controls.
    if (!isOwnUser(*db, userId))
        return new CentralControlListPair(0, CentralControlSeq());
    return wirePair<CentralControlListPair>(db->getCentralControls(ZuWireText::fromWire(userId), pageSize, pageNumber));
}

void ZuIceSession::setCentralControlName(const std::string &centralControlKey, const std::string &name,
                                         const Ice::Current &)
{
    const std::shared_ptr<ZuIDatabase> db = database();
    const QUuid key = ZuWireText::uuidFromWire(centralControlKey);
    const QUuid user = ownUser(*db);
    if (user.isNull() || !ownCentralControls(*db, user).contains(key))
        return;
    db->setCentralControlName(key, ZuWireText::fromWire(name));
}

DeviceListPairPtr ZuIceSession::getDevices(const std::string &userId, Ice::Int pageSize, Ice::Int pageNumber,
                                           const Ice::Current &)
{
    const std::shared_ptr<ZuIDatabase> db = database();
    if (!isOwnUser(*db, userId))
        return new DeviceListPair(0, DeviceSeq());
    return wirePair<DeviceListPair>(db->getDevices(ZuWireText::fromWire(userId), pageSize, pageNumber));
}

void ZuIceSession::updateDevice(const DevicePtr &oldDevice, const DevicePtr &newDevice, const Ice::Current &)
{
    const ZuDevice before(oldDevice);
    const ZuDevice after(newDevice);
    const std::shared_ptr<ZuIDatabase> db = database();
    const QUuid user = ownUser(*db);
    // The old key must name a stored device of the user, and the new state must name one of the
    // user's central controls. A device can thus move between the user's own controls but not to
    // someone else's. The control named in oldDevice plays no part, since ownDevice reads the
    // stored record.
    if (user.isNull() || !ownDevice(*db, before.getKeyGuid())
        || !ownCentralControls(*db, user).contains(after.getCentralControlId()))
        return;
    // A device may take a new key, never one that another device holds.
    if (after.getKeyGuid() != before.getKeyGuid() && db->getDeviceInfo(after.getKeyGuid()))
        return;
    db->updateDevice(before, after);
}

ByteArrayPairPtr ZuIceSession::getImage(const std::string &deviceKey, Ice::Int pageSize, Ice::Int pageNumber,
                                        const Ice::Current &)
{
    const std::shared_ptr<ZuIDatabase> db = database();
    const QUuid key = ZuWireText::uuidFromWire(deviceKey);
    if (!ownDevice(*db, key))
        return new ByteArrayPair(0, Ice::ByteSeq());
    const QPair<int, QByteArray> image = db->getImage(key, pageSize, pageNumber);
    return new ByteArrayPair(image.first, ZuWireText::bytesToWire(image.second));
}

DeviceListPairPtr ZuIceSession::getControlDevices(const std::string &centralControlKey, Ice::Int pageSize,
                                                  Ice::Int pageNumber, const Ice::Current &)
{
    const std::shared_ptr<ZuIDatabase> db = database();
    const QUuid key = ZuWireText::uuidFromWire(centralControlKey);
    // Farm scope, so a central control logged in under its own identifier can list its devices
    // without being a user.
    if (!farmCentralControls(*db).contains(key)) {
        ZuRefusalLog::instance().refused(name(), "getControlDevices", 1);
        return new DeviceListPair(0, DeviceSeq());
    }
    return wirePair<DeviceListPair>(db->getControlDevices(key, pageSize, pageNumber));
}

UserInfoPtr ZuIceSession::getUserInfo(const std::string &idCard, const Ice::Current &)
{
    // Compares the raw text, so a login spelled with different case is refused too.
    if (idCard != name())
        return nullptr;
    const ZuUserInfoPtr user = database()->getUserInfo(ZuWireText::fromWire(idCard));
    if (!user)
        return nullptr;
    // The password is blanked on a copy, which leaves the record handed out by the database
    // unchanged.
    ZuUserInfo answer(*user);
    answer.setPassword(QString());
    return answer.toIce();
}

DevicePtr ZuIceSession::getDeviceInfo(const std::string &deviceKey, const Ice::Current &)
{
    const std::shared_ptr<ZuIDatabase> db = database();
    const ZuDevicePtr device = ownDevice(*db, ZuWireText::uuidFromWire(deviceKey));
    // An unknown device and another user's device both answer null.
    return device ? device->toIce() : nullptr;
}

DeviceDataListPairPtr ZuIceSession::getDeviceDatasByDevice(const std::string &deviceKey,
                                                           const std::string &startTime,
                                                           const std::string &endTime, zSampleDensity density,
                                                           Ice::Long pageSize, Ice::Long pageNumber,
                                                           const Ice::Current &)
{
    const std::shared_ptr<ZuIDatabase> db = database();
    const QUuid key = ZuWireText::uuidFromWire(deviceKey);
    if (!ownDevice(*db, key))
        return new DeviceDataListPair(0, DeviceDataSeq());
    return wirePair<DeviceDataListPair>(db->getDeviceDatasByDevice(
        key, ZuWireText::dateFromWire(startTime), ZuWireText::dateFromWire(endTime), density,
        pageArgument(pageSize), pageArgument(pageNumber)));
}

bool ZuIceSession::insertDeviceDatas(const DeviceDataSeq &datas, const Ice::Current &)
{
    QList<ZuDeviceDataPtr> records;
    QSet<QUuid> devices;
    // The whole batch is converted before the first query, so a sample that fails to convert
    // stores nothing. The set keeps distinct devices: 100 samples of 2 devices need at most 2
    // device lookups.
    for (const DeviceDataPtr &data : datas) {
        records.append(ZuDeviceDataPtr::create(data));
        devices.insert(records.last()->getDeviceID());
    }
    const std::shared_ptr<ZuIDatabase> db = database();
    // All or nothing: a sample of a device outside the farm stores none of the batch.
    if (!records.isEmpty() && !areFarmDevices(*db, devices)) {
        ZuRefusalLog::instance().refused(name(), "insertDeviceDatas", static_cast<std::size_t>(records.size()));
        return false;
    }
    // An empty batch skips the check above and gets the database's own answer.
    return db->insertDeviceDatas(records);
}

OperateLogListPairPtr ZuIceSession::getOperateLogsByDevice(const std::string &deviceKey,
                                                           const std::string &startTime,
                                                           const std::string &endTime, Ice::Long pageSize,
                                                           Ice::Long pageNumber, const Ice::Current &)
{
    const std::shared_ptr<ZuIDatabase> db = database();
    const QUuid key = ZuWireText::uuidFromWire(deviceKey);
    if (!ownDevice(*db, key))
        return new OperateLogListPair(0, OperateLogSeq());
    return wirePair<OperateLogListPair>(db->getOperateLogsByDevice(
        key, ZuWireText::dateFromWire(startTime), ZuWireText::dateFromWire(endTime), pageArgument(pageSize),
        pageArgument(pageNumber)));
}

OperateLogListPairPtr ZuIceSession::getOperateLogsByTime(const std::string &startTime, const std::string &endTime,
                                                         Ice::Long pageSize, Ice::Long pageNumber,
                                                         const Ice::Current &)
{
    const std::shared_ptr<ZuIDatabase> db = database();
    // The call names no user, so the login supplies one. A login that is only a central control's
    // identifier gets an empty list.
    const QUuid user = ownUser(*db);
    if (user.isNull())
        return new OperateLogListPair(0, OperateLogSeq());
    // The entries of the user's own devices only, in time order, paged by the database.
    return wirePair<OperateLogListPair>(db->getOperateLogsOfUser(
        user.toString(), ZuWireText::dateFromWire(startTime), ZuWireText::dateFromWire(endTime),
        pageArgument(pageSize), pageArgument(pageNumber)));
}

bool ZuIceSession::insertOperateLog(const OperateLogPtr &log, const Ice::Current &)
{
    const ZuOperateLogPtr record = ZuOperateLogPtr::create(log);
    const std::shared_ptr<ZuIDatabase> db = database();
    // Farm scope lets a central control write entries, although reading them back through
    // getOperateLogsByDevice needs own scope.
    if (!areFarmDevices(*db, {record->getDeviceID()})) {
        ZuRefusalLog::instance().refused(name(), "insertOperateLog", 1);
        return false;
    }
    return db->insertOperateLog(record);
}

std::shared_ptr<ZuIDatabase> ZuIceSession::database() const
{
    // Fetched anew for each operation. The shared pointer a caller holds keeps one database alive
    // through both its checks and its query.
    std::shared_ptr<ZuIDatabase> db = m_database->current();
    // Throwing here lets callers dereference the result without a test.
    if (!db)
        throw ZuDBException(QStringLiteral("服务器没有数据库"));
    return db;
}

// Turns the login name into the user's key and caches it for the session. The mutex is not held
// during the query, so a slow database does not block threads that need the lock; two early calls
// may therefore both query, and each stores what it found.
QUuid ZuIceSession::ownUser(ZuIDatabase &database)
{
    {
        std::lock_guard<std::mutex> lock(m_userMutex);
        if (!m_user.isNull())
            return m_user;
    }
    const ZuUserInfoPtr user = database.getUserInfo(ZuWireText::fromWire(name()));
    // A missing user is not cached, so a user added later is found without a new session.
    if (!user)
        return QUuid();
    std::lock_guard<std::mutex> lock(m_userMutex);
    m_user = user->getKeyGuid();
    return m_user;
}

QSet<QUuid> ZuIceSession::ownCentralControls(ZuIDatabase &database, const QUuid &user)
{
    QSet<QUuid> keys;
    // Page size 0 fetches every row; with a single page, the user's further controls would look
    // foreign. Nothing is cached, so changed controls count from the next call.
    for (const ZuCentralControlPtr &control : database.getCentralControls(user.toString(), 0, 0).second)
        keys.insert(control->getKeyGUID());
    return keys;
}

// Proves ownership along the chain from device to central control to user, and returns the record
// it checked so that callers need no second read.
ZuDevicePtr ZuIceSession::ownDevice(ZuIDatabase &database, const QUuid &key)
{
    const QUuid user = ownUser(database);
    if (user.isNull())
        return ZuDevicePtr();
    const ZuDevicePtr device = database.getDeviceInfo(key);
    if (!device || !ownCentralControls(database, user).contains(device->getCentralControlId()))
        return ZuDevicePtr();
    return device;
}

QSet<QUuid> ZuIceSession::farmCentralControls(ZuIDatabase &database)
{
    const QUuid user = ownUser(database);
    // A login may match a user, a central control or both, so the two sets are joined; a missing
    // user leaves the first one empty.
    QSet<QUuid> keys = user.isNull() ? QSet<QUuid>() : ownCentralControls(database, user);
    for (const ZuCentralControlPtr &control :
         database.getCentralControlsByID(ZuWireText::fromWire(name()), 0, 0).second)
        keys.insert(control->getKeyGUID());
    return keys;
}

bool ZuIceSession::areFarmDevices(ZuIDatabase &database, const QSet<QUuid> &keys)
{
    // Read once before the loop, so a batch costs one farm lookup plus at most one device lookup
    // per key. An empty set of keys passes.
    const QSet<QUuid> farm = farmCentralControls(database);
    for (const QUuid &key : keys) {
        const ZuDevicePtr device = database.getDeviceInfo(key);
        if (!device || !farm.contains(device->getCentralControlId()))
            return false;
    }
    return true;
}

bool ZuIceSession::isOwnUser(ZuIDatabase &database, const std::string &userId)
{
    const QUuid user = ownUser(database);
    // Without the null test, a login that has no user would match a request whose id reads as the
    // null key.
    return !user.isNull() && ZuWireText::uuidFromWire(userId) == user;
}

// False has two sources: the target itself answered false, or the store raised a ZuIceException.
bool ZuIceSession::relay(const std::string &login, const std::function<bool(const CallbackClientPrx &)> &call) const
{
    try {
        return store()->callFirstReachable(login, [&call](const CallbackClientPrx &callback) {
            // Ice proxies are immutable, so the timeout applies to a new proxy made for this call.
            // It bounds how long a silent target can hold the sender's request.
            return call(callback->ice_invocationTimeout(RelayTimeout));
        });
    } catch (const zuice::ZuIceException &) {
        // No session of that login is reachable.
        return false;
    }
}

} // namespace tillora
