/*
 * Measures how many records a caller causes to be read, by standing between the caller and a real
 * farm database. Each call goes to the wrapped database with its arguments unchanged. Answers made
 * of records pass through counted or one, which add to a shared total and return the answer as it
 * was. Writes and images are forwarded without counting. A test reads Records before and after a
 * call and takes the difference.
 */
#pragma once

#include "ZuIDatabase.h"

#include <atomic>

// A farm database that passes every call on to another (not owned) and counts the records its
// answers carry: the rows a caller made the back end read.
class RecordCountingFarmDatabase : public tillora::ZuIDatabase
{
public:
    // Only a reference is kept, so the wrapped database must outlive this object.
    explicit RecordCountingFarmDatabase(tillora::ZuIDatabase &database)
        : m_database(database)
    {
    }

    // A running total that is not reset. If it was 30 before a call and is 41 after, that call
    // read 11 records.
    long Records() const { return m_records; }

    tillora::ZuListPair<tillora::ZuCentralControl> getCentralControls(const QString &userId, long pageSize,
                                                                      long pageNumber) override
    {
        return counted(m_database.getCentralControls(userId, pageSize, pageNumber));
    }
    void setCentralControlName(const QUuid &key, const QString &name) override
    {
        m_database.setCentralControlName(key, name);
    }
    tillora::ZuListPair<tillora::ZuDevice> getDevices(const QString &userId, long pageSize, long pageNumber) override
    {
        return counted(m_database.getDevices(userId, pageSize, pageNumber));
    }
    void updateDevice(const tillora::ZuDevice &before, const tillora::ZuDevice &after) override
    {
        m_database.updateDevice(before, after);
    }
    // The answer is a number and bytes, not records, so it leaves the total alone.
    QPair<int, QByteArray> getImage(const QUuid &key, long pageSize, long pageNumber) override
    {
        return m_database.getImage(key, pageSize, pageNumber);
    }
    tillora::ZuListPair<tillora::ZuDevice> getControlDevices(const QUuid &key, long pageSize,
                                                             long pageNumber) override
    {
        return counted(m_database.getControlDevices(key, pageSize, pageNumber));
    }
    // A lookup that finds its record counts as one, so a caller that first fetches a user and then
    // a page of ten adds eleven.
    tillora::ZuDevicePtr getDeviceInfo(const QUuid &key) override { return one(m_database.getDeviceInfo(key)); }
    tillora::ZuUserInfoPtr getUserInfo(const QString &idCard) override
    {
        return one(m_database.getUserInfo(idCard));
    }
    tillora::ZuListPair<tillora::ZuDeviceData> getDeviceDatasByDevice(const QUuid &key, const QDateTime &start,
                                                                      const QDateTime &end,
                                                                      tillora::SampleDensity density, long pageSize,
                                                                      long pageNumber) override
    {
        return counted(m_database.getDeviceDatasByDevice(key, start, end, density, pageSize, pageNumber));
    }
    bool insertDeviceDatas(const QList<tillora::ZuDeviceDataPtr> &datas) override
    {
        return m_database.insertDeviceDatas(datas);
    }
    tillora::ZuListPair<tillora::ZuOperateLog> getOperateLogsByDevice(const QUuid &key, const QDateTime &start,
                                                                      const QDateTime &end, long pageSize,
                                                                      long pageNumber) override
    {
        return counted(m_database.getOperateLogsByDevice(key, start, end, pageSize, pageNumber));
    }
    tillora::ZuListPair<tillora::ZuOperateLog> getOperateLogsByTime(const QDateTime &start, const QDateTime &end,
                                                                    long pageSize, long pageNumber) override
    {
        return counted(m_database.getOperateLogsByTime(start, end, pageSize, pageNumber));
    }
    bool insertOperateLog(const tillora::ZuOperateLogPtr &log) override { return m_database.insertOperateLog(log); }
    // The interface has an implementation of its own for this query. Without this override that
    // one would run here, the wrapped database's version would be bypassed, and the total would
    // measure something else.
    tillora::ZuListPair<tillora::ZuOperateLog> getOperateLogsOfUser(const QString &userId, const QDateTime &start,
                                                                    const QDateTime &end, long pageSize,
                                                                    long pageNumber) override
    {
        return counted(m_database.getOperateLogsOfUser(userId, start, end, pageSize, pageNumber));
    }
    tillora::ZuListPair<tillora::ZuCentralControl> getCentralControlsByID(const QString &centralControlId,
                                                                          long pageSize, long pageNumber) override
    {
        return counted(m_database.getCentralControlsByID(centralControlId, pageSize, pageNumber));
    }

private:
    // Counts the rows in the page, not page.first, which is the size of the whole result: a page
    // of 10 out of 80,009 entries adds 10.
    template <typename Pair>
    Pair counted(const Pair &page)
    {
        m_records += page.second.size();
        return page;
    }
    // A null pointer means that no record was found and adds nothing.
    template <typename Pointer>
    Pointer one(const Pointer &record)
    {
        m_records += record ? 1 : 0;
        return record;
    }

    tillora::ZuIDatabase &m_database;
    // Atomic, so additions made from several threads are not lost.
    std::atomic<long> m_records{0};
};
