#pragma once

#include "zutillora_global.h"
#include "ZuIDatabase.h"

#include <QString>
#include <QStringList>

#include <memory>

class ZuFieldsObject;

namespace zuqtbase {
class ZuIDatabase;
}

namespace tillora {

// The server's farm database: each operation runs at most one statement through the base
// library's database layer, on the calling thread's own connection, against the table of one
// record kind (ZuFarmTables), with the records' field names as columns and every value bound.
// It keeps no state besides its connection object and serves many threads at once.
//
// Selects that fail throw ZuDBException ("查询失败" and the driver's text); a connection that
// cannot be opened throws ZuDBException ("打开数据库失败，错误：..."); failed inserts and updates are
// logged and answer false (or nothing).
//
// Times are compared to the whole second as the text the inserts store ("yyyy-MM-dd hh:mm:ss"):
// later than start means from start's second plus one, earlier than end means before end's
// second. An invalid start or end answers (0, empty) without a statement. Single rows are the
// first row of the paged select (page size 1), so no statement needs "top 1".
class ZUTILLORA_EXPORT ZuDBSqlserver : public ZuIDatabase
{
public:
    // A SQL Server database through ODBC ("DRIVER={SQL SERVER};SERVER=...;DATABASE=..."); opens
    // nothing yet.
    ZuDBSqlserver(const QString &server, const QString &database, const QString &user, const QString &password);
    // Any database of the base library (an SQLite file, say), taken over.
    explicit ZuDBSqlserver(std::unique_ptr<zuqtbase::ZuIDatabase> database);
    ZuDBSqlserver(const ZuDBSqlserver &) = delete;
    ZuDBSqlserver &operator=(const ZuDBSqlserver &) = delete;
    ~ZuDBSqlserver() override;

    ZuListPair<ZuCentralControl> getCentralControls(const QString &userId, long pageSize,
                                                    long pageNumber) override;
    void setCentralControlName(const QUuid &key, const QString &name) override;
    ZuListPair<ZuDevice> getDevices(const QString &userId, long pageSize, long pageNumber) override;
    void updateDevice(const ZuDevice &before, const ZuDevice &after) override;
    QPair<int, QByteArray> getImage(const QUuid &key, long pageSize, long pageNumber) override;
    ZuListPair<ZuDevice> getControlDevices(const QUuid &key, long pageSize, long pageNumber) override;
    ZuDevicePtr getDeviceInfo(const QUuid &key) override;
    ZuUserInfoPtr getUserInfo(const QString &idCard) override;
    ZuListPair<ZuDeviceData> getDeviceDatasByDevice(const QUuid &key, const QDateTime &start,
                                                    const QDateTime &end, SampleDensity density,
                                                    long pageSize, long pageNumber) override;
    bool insertDeviceDatas(const QList<ZuDeviceDataPtr> &datas) override;
    ZuListPair<ZuOperateLog> getOperateLogsByDevice(const QUuid &key, const QDateTime &start,
                                                    const QDateTime &end, long pageSize,
                                                    long pageNumber) override;
    ZuListPair<ZuOperateLog> getOperateLogsByTime(const QDateTime &start, const QDateTime &end,
                                                  long pageSize, long pageNumber) override;
    bool insertOperateLog(const ZuOperateLogPtr &log) override;
    // One select: the entries whose device belongs to one of the user's central controls, ordered
    // by time (then by key, so that pages never share or skip a row of the same second).
    ZuListPair<ZuOperateLog> getOperateLogsOfUser(const QString &userId, const QDateTime &start,
                                                  const QDateTime &end, long pageSize, long pageNumber) override;
    ZuListPair<ZuCentralControl> getCentralControlsByID(const QString &centralControlId, long pageSize,
                                                        long pageNumber) override;

    // The name of the field of record bound to member (an address inside record); empty when no
    // field is.
    static QString fieldNameOf(const ZuFieldsObject &record, const void *member);

private:
    template <typename Record>
    ZuListPair<Record> select(const QString &table, const QString &where, const QString &orderBy,
                              long pageSize, long pageNumber, const QStringList &values) const;
    template <typename Record>
    QSharedPointer<Record> selectFirst(const QString &table, const QString &where, const QString &value) const;
    // The rows whose timeColumn lies between start and end (to the whole second), in time order,
    // and whose keyColumn (when given) is key; (0, empty) for an invalid start or end.
    template <typename Record>
    ZuListPair<Record> selectBetween(const QString &table, const QString &timeColumn, const QString &keyColumn,
                                     const QUuid &key, const QDateTime &start, const QDateTime &end, long pageSize,
                                     long pageNumber) const;
    // The same with a condition of its own (and its values) in place of the key, and an ordering
    // after the time's.
    template <typename Record>
    ZuListPair<Record> selectBetween(const QString &table, const QString &timeColumn, const QString &condition,
                                     const QStringList &conditionValues, const QString &thenBy,
                                     const QDateTime &start, const QDateTime &end, long pageSize,
                                     long pageNumber) const;

    std::unique_ptr<zuqtbase::ZuIDatabase> m_database;
};

} // namespace tillora
