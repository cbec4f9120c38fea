/*
 * Answers the farm's queries by composing SQL text and passing it, with the values to bind, to the
 * database object. Column names are not written out: a method makes a probe record and looks up
 * the field whose storage a getter refers to. Reads end in select, which returns a count with one
 * page of rows; time-ranged reads reach it through selectBetween, which adds the time limits and
 * the order. Values are bound by position, so a change to the order of question marks needs the
 * same change in the value list.
 */
#include "ZuDBSqlserver.h"

#include "ZuDBSqlException.h"
#include "ZuDatabaseSqlserver.h"
#include "ZuFarmTables.h"
#include "ZuLog.h"

#include <QSqlQuery>
#include <QVariant>

namespace tillora {

namespace {

// The form in which the inserts store times.
const QString StoredTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The column of the field bound to member; a record that names no such field is a fault of this
// file, never of the caller.
QString column(const ZuFieldsObject &record, const void *member)
{
    const QString name = ZuDBSqlserver::fieldNameOf(record, member);
    if (name.isEmpty())
        throw ZuDBSqlException(QStringLiteral("记录中没有该字段"));
    return name;
}

// The bound values of a time range: later than start and earlier than end, to the whole second.
// False when either time is invalid.
bool timeBounds(const QDateTime &start, const QDateTime &end, QString *lower, QString *upper)
{
    if (!start.isValid() || !end.isValid())
        return false;
    // Cutting the milliseconds lets one added second serve as the exclusive start. For
    // 10:00:00.400 to 10:00:05.700 the bounds are 10:00:01 and 10:00:05, and with the >= and < of
    // selectBetween the stored seconds 10:00:01 to 10:00:04 match.
    const QDateTime startSecond = start.addMSecs(-start.time().msec());
    const QDateTime endSecond = end.addMSecs(-end.time().msec());
    *lower = startSecond.addSecs(1).toString(StoredTimeFormat);
    *upper = endSecond.toString(StoredTimeFormat);
    return true;
}

// The binder keeps its own copy of the list, so it stays usable after the caller's temporary is
// gone. The first value goes to the first question mark, and so on.
zuqtbase::ZuIDatabase::Binder bindAll(const QStringList &values)
{
    return [values](QSqlQuery &query) {
        for (const QString &value : values)
            query.addBindValue(value);
    };
}

// A device whose update is keyed by its KeyGuid column: the device record itself names no key.
class KeyedDevice : public ZuFieldsObject
{
public:
    // Keeps only a reference, so the device must outlive this wrapper.
    explicit KeyedDevice(const ZuDevice &device)
        : m_device(device)
    {
    }

    void LoopFields(FieldsLooper &looper) const override { m_device.LoopFields(looper); }
    // Gives the column's name, not the key's value, which updateDevice binds separately. The
    // address must come from the same device that is looped over, or no field would match.
    QString GetKey() const override { return column(m_device, &m_device.getKeyGuid()); }

private:
    const ZuDevice &m_device;
};

} // namespace

ZuDBSqlserver::ZuDBSqlserver(const QString &server, const QString &database, const QString &user,
                             const QString &password)
    : m_database(std::make_unique<zuqtbase::ZuDatabaseSqlserver>(server, database, user, password))
{
}

// Takes ownership of a ready database object, which then serves the same queries as the one built
// from connection details.
ZuDBSqlserver::ZuDBSqlserver(std::unique_ptr<zuqtbase::ZuIDatabase> database)
    : m_database(std::move(database))
{
}

ZuDBSqlserver::~ZuDBSqlserver() = default;

// Finds a field by address, not by value: member must point into this very record, as the same
// member of another instance matches nothing. The result is empty when no field matches.
QString ZuDBSqlserver::fieldNameOf(const ZuFieldsObject &record, const void *member)
{
    QString name;
    auto looper = ZuMakeLooper([&name, member](ZuFieldPtr &field) {
        if (field->GetValuePtr() != member)
            return true;
        name = field->GetName();
        // Returning false ends the walk once the name is found.
        return false;
    });
    record.LoopFields(looper);
    return name;
}

template <typename Record>
ZuListPair<Record> ZuDBSqlserver::select(const QString &table, const QString &where, const QString &orderBy,
                                         long pageSize, long pageNumber, const QStringList &values) const
{
    QList<QSharedPointer<Record>> rows;
    // The second lambda makes an empty Record for a row and the first takes ownership of the
    // filled one. The static_cast relies on that pairing: the rows handed back must be the objects
    // made here. The count is what Require returns, not the size of the list.
    const int count = m_database->Require(
        [&rows](ZuFieldsObject *row) { rows.append(QSharedPointer<Record>(static_cast<Record *>(row))); },
        [] { return new Record; }, table, where, orderBy, pageSize, pageNumber, bindAll(values));
    return qMakePair(count, rows);
}

template <typename Record>
QSharedPointer<Record> ZuDBSqlserver::selectFirst(const QString &table, const QString &where,
                                                  const QString &value) const
{
    // Asks for page 1 with a page size of 1 and no order, so the column should identify a row by
    // itself. No match gives a null pointer.
    const ZuListPair<Record> page = select<Record>(table, where, QString(), 1, 1, {value});
    return page.second.isEmpty() ? QSharedPointer<Record>() : page.second.first();
}

template <typename Record>
ZuListPair<Record> ZuDBSqlserver::selectBetween(const QString &table, const QString &timeColumn,
                                                const QString &keyColumn, const QUuid &key, const QDateTime &start,
                                                const QDateTime &end, long pageSize, long pageNumber) const
{
    // An empty key column means no key condition, and key is then ignored.
    if (keyColumn.isEmpty())
        return selectBetween<Record>(table, timeColumn, QString(), QStringList(), QString(), start, end, pageSize,
                                     pageNumber);
    // The key is compared as QUuid::toString text, braces included.
    return selectBetween<Record>(table, timeColumn, keyColumn + QStringLiteral("=?"), {key.toString()}, QString(),
                                 start, end, pageSize, pageNumber);
}

template <typename Record>
ZuListPair<Record> ZuDBSqlserver::selectBetween(const QString &table, const QString &timeColumn,
                                                const QString &condition, const QStringList &conditionValues,
                                                const QString &thenBy, const QDateTime &start, const QDateTime &end,
                                                long pageSize, long pageNumber) const
{
    QString lower;
    QString upper;
    // An invalid time gives a zero count and an empty list without asking the database.
    if (!timeBounds(start, end, &lower, &upper))
        return ZuListPair<Record>();
    // With a condition "c=?" and a time column t the text becomes "c=? and t>=? and t<?". The
    // condition goes in front because its values come before the two time bounds in the list.
    QString where = QStringLiteral("%1>=? and %1<?").arg(timeColumn);
    QStringList values = conditionValues;
    values << lower << upper;
    if (!condition.isEmpty())
        where.prepend(condition + QStringLiteral(" and "));
    const QString orderBy = thenBy.isEmpty() ? timeColumn : timeColumn + QStringLiteral(", ") + thenBy;
    return select<Record>(table, where, orderBy, pageSize, pageNumber, values);
}

ZuListPair<ZuCentralControl> ZuDBSqlserver::getCentralControls(const QString &userId, long pageSize,
                                                               long pageNumber)
{
    // The probe only supplies column names; its values never reach the query.
    const ZuCentralControl probe;
    return select<ZuCentralControl>(ZuFarmTables::CentralControl, column(probe, &probe.getUserID()) + "=?",
                                    QString(), pageSize, pageNumber, {userId});
}

ZuListPair<ZuCentralControl> ZuDBSqlserver::getCentralControlsByID(const QString &centralControlId, long pageSize,
                                                                   long pageNumber)
{
    const ZuCentralControl probe;
    return select<ZuCentralControl>(ZuFarmTables::CentralControl,
                                    column(probe, &probe.getCentralControlID()) + "=?", QString(), pageSize,
                                    pageNumber, {centralControlId});
}

void ZuDBSqlserver::setCentralControlName(const QUuid &key, const QString &name)
{
    const ZuCentralControl probe;
    const QString sql = QStringLiteral("update %1 set %2=? where %3=?")
                            .arg(ZuFarmTables::CentralControl, column(probe, &probe.getCentralControlName()),
                                 column(probe, &probe.getKeyGUID()));
    // The name is bound first and the key second, following the text. A key that matches no row
    // changes nothing, and the caller is not told.
    m_database->ExecuteSql(sql, bindAll({name, key.toString()}));
}

ZuListPair<ZuDevice> ZuDBSqlserver::getDevices(const QString &userId, long pageSize, long pageNumber)
{
    // The device record has no user column: the user's devices are those of the user's central
    // controls.
    const ZuDevice device;
    const ZuCentralControl control;
    // A device refers to its central control by that control's KeyGuid, not by its
    // CentralControlID text, so the inner select returns KeyGuids.
    const QString where = QStringLiteral("%1 in (select %2 from %3 where %4=?)")
                              .arg(column(device, &device.getCentralControlId()),
                                   column(control, &control.getKeyGUID()), ZuFarmTables::CentralControl,
                                   column(control, &control.getUserID()));
    return select<ZuDevice>(ZuFarmTables::Devices, where, QString(), pageSize, pageNumber, {userId});
}

void ZuDBSqlserver::updateDevice(const ZuDevice &before, const ZuDevice &after)
{
    // The row is looked up by the key it had before the change, whatever key the new state
    // carries. The binder refers to this local string, so it must run before the method returns.
    const QString key = before.getKeyGuid().toString();
    m_database->UpdateObject(ZuFarmTables::Devices, KeyedDevice(before), KeyedDevice(after),
                             [&key](QSqlQuery &query) { query.addBindValue(key); });
}

QPair<int, QByteArray> ZuDBSqlserver::getImage(const QUuid &, long, long)
{
    // No picture is stored yet.
    return qMakePair(0, QByteArray());
}

// The key is the central control's KeyGuid. Only devices of the kinds that ZuDevice lists as
// controllable are returned.
ZuListPair<ZuDevice> ZuDBSqlserver::getControlDevices(const QUuid &key, long pageSize, long pageNumber)
{
    const QList<DeviceKind> kinds = ZuDevice::getCanControlDeviceKinds();
    // An empty list would leave "in ()", which is not valid SQL.
    if (kinds.isEmpty())
        throw ZuDBSqlException(QStringLiteral("获取设备类型失败"));
    QString kindList;
    // The kinds are written into the text instead of being bound, as they are numbers from the
    // program and not caller input. Kinds 2 and 5 would give '2','5', and the chop below drops the
    // last comma.
    for (const DeviceKind kind : kinds)
        kindList += QLatin1Char('\'') + QString::number(kind) + QStringLiteral("',");
    kindList.chop(1);

    const ZuDevice probe;
    const QString where = QStringLiteral("%1=? and %2 in (%3)")
                              .arg(column(probe, &probe.getCentralControlId()),
                                   column(probe, &probe.getDeviceKind()), kindList);
    return select<ZuDevice>(ZuFarmTables::Devices, where, QString(), pageSize, pageNumber, {key.toString()});
}

ZuDevicePtr ZuDBSqlserver::getDeviceInfo(const QUuid &key)
{
    const ZuDevice probe;
    // A null pointer means that no device has this key.
    return selectFirst<ZuDevice>(ZuFarmTables::Devices, column(probe, &probe.getKeyGuid()) + "=?",
                                 key.toString());
}

ZuUserInfoPtr ZuDBSqlserver::getUserInfo(const QString &idCard)
{
    const ZuUserInfo probe;
    return selectFirst<ZuUserInfo>(ZuFarmTables::UserInfo, column(probe, &probe.getIdCard()) + "=?", idCard);
}

// A density above zSampleDensity0 makes the method call itself once with zSampleDensity0, which
// then passes the test and runs the query. The samples come back in time order.
ZuListPair<ZuDeviceData> ZuDBSqlserver::getDeviceDatasByDevice(const QUuid &key, const QDateTime &start,
                                                               const QDateTime &end, SampleDensity density,
                                                               long pageSize, long pageNumber)
{
    // A density does not thin the answer: every stored sample is returned.
    if (density > zSampleDensity0)
        return getDeviceDatasByDevice(key, start, end, zSampleDensity0, pageSize, pageNumber);
    const ZuDeviceData probe;
    return selectBetween<ZuDeviceData>(ZuFarmTables::DeviceData, column(probe, &probe.getDatetime()),
                                       column(probe, &probe.getDeviceID()), key, start, end, pageSize, pageNumber);
}

// Stops at the first null or failing record and undoes nothing itself. With a null in third place
// of five, the first two have been inserted, the last two are not tried and the result is false.
// An empty list counts as success.
bool ZuDBSqlserver::insertDeviceDatas(const QList<ZuDeviceDataPtr> &datas)
{
    for (const ZuDeviceDataPtr &data : datas) {
        if (!data) {
            ZU_LOG(zulog::KindError, "%s", "插入传感器数据失败：空记录");
            return false;
        }
        if (!m_database->InsertObject(ZuFarmTables::DeviceData, *data))
            return false;
    }
    return true;
}

ZuListPair<ZuOperateLog> ZuDBSqlserver::getOperateLogsByDevice(const QUuid &key, const QDateTime &start,
                                                               const QDateTime &end, long pageSize,
                                                               long pageNumber)
{
    const ZuOperateLog probe;
    return selectBetween<ZuOperateLog>(ZuFarmTables::OperateLog, column(probe, &probe.getDateTime()),
                                       column(probe, &probe.getDeviceID()), key, start, end, pageSize, pageNumber);
}

ZuListPair<ZuOperateLog> ZuDBSqlserver::getOperateLogsByTime(const QDateTime &start, const QDateTime &end,
                                                             long pageSize, long pageNumber)
{
    const ZuOperateLog probe;
    // The empty column name selects the form without a key condition, so the null QUuid is only a
    // filler.
    return selectBetween<ZuOperateLog>(ZuFarmTables::OperateLog, column(probe, &probe.getDateTime()), QString(),
                                       QUuid(), start, end, pageSize, pageNumber);
}

ZuListPair<ZuOperateLog> ZuDBSqlserver::getOperateLogsOfUser(const QString &userId, const QDateTime &start,
                                                             const QDateTime &end, long pageSize, long pageNumber)
{
    // As getDevices finds the user's devices: through the user's central controls.
    const ZuOperateLog log;
    const ZuDevice device;
    const ZuCentralControl control;
    // Read from the inside out: the user's central controls, then the devices of those controls,
    // then the logs of those devices. The user's one question mark comes before the two of the
    // time range.
    const QString condition =
        QStringLiteral("%1 in (select %2 from %3 where %4 in (select %5 from %6 where %7=?))")
            .arg(column(log, &log.getDeviceID()), column(device, &device.getKeyGuid()), ZuFarmTables::Devices,
                 column(device, &device.getCentralControlId()), column(control, &control.getKeyGUID()),
                 ZuFarmTables::CentralControl, column(control, &control.getUserID()));
    // The log's own key column settles the order of entries with the same time, so that successive
    // pages neither repeat nor skip one of them.
    return selectBetween<ZuOperateLog>(ZuFarmTables::OperateLog, column(log, &log.getDateTime()), condition,
                                       {userId}, column(log, &log.getKeyGuid()), start, end, pageSize, pageNumber);
}

bool ZuDBSqlserver::insertOperateLog(const ZuOperateLogPtr &log)
{
    // Tested first because the insert below dereferences the pointer; a null log is reported and
    // refused, not thrown.
    if (!log) {
        ZU_LOG(zulog::KindError, "%s", "插入操作日志失败：空记录");
        return false;
    }
    return m_database->InsertObject(ZuFarmTables::OperateLog, *log);
}

} // namespace tillora
