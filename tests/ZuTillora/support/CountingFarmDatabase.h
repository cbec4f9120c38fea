/*
 * Answers the farm database interface with nothing: page queries give default-constructed pairs,
 * single-record queries give null, inserts give false, and the two setters ignore their arguments.
 * The one thing that changes is a counter belonging to the creator, which the destructor raises by
 * one. Code that takes ownership of such an object can therefore be checked for deleting it once,
 * on whatever thread that happens, since the counter is atomic.
 */
#pragma once

#include "ZuITilloraClient.h"

#include <atomic>

// A farm database that serves nothing and counts how many of its kind were destroyed.
class CountingFarmDatabase : public tillora::ZuIDatabase
{
public:
    // Keeps a reference to the counter, so the counter must outlive the object.
    explicit CountingFarmDatabase(std::atomic<int> &destroyed)
        : m_destroyed(destroyed)
    {
    }
    // The override compiles only because the base destructor is virtual, so deletion through a
    // ZuIDatabase pointer is counted as well.
    ~CountingFarmDatabase() override { ++m_destroyed; }

    tillora::ZuListPair<tillora::ZuCentralControl> getCentralControls(const QString &, long, long) override
    {
        return {};
    }
    void setCentralControlName(const QUuid &, const QString &) override {}
    tillora::ZuListPair<tillora::ZuDevice> getDevices(const QString &, long, long) override { return {}; }
    void updateDevice(const tillora::ZuDevice &, const tillora::ZuDevice &) override {}
    QPair<int, QByteArray> getImage(const QUuid &, long, long) override { return {}; }
    tillora::ZuListPair<tillora::ZuDevice> getControlDevices(const QUuid &, long, long) override { return {}; }
    tillora::ZuDevicePtr getDeviceInfo(const QUuid &) override { return {}; }
    tillora::ZuUserInfoPtr getUserInfo(const QString &) override { return {}; }
    tillora::ZuListPair<tillora::ZuDeviceData> getDeviceDatasByDevice(const QUuid &, const QDateTime &,
                                                                      const QDateTime &, tillora::SampleDensity,
                                                                      long, long) override
    {
        return {};
    }
    bool insertDeviceDatas(const QList<tillora::ZuDeviceDataPtr> &) override { return false; }
    tillora::ZuListPair<tillora::ZuOperateLog> getOperateLogsByDevice(const QUuid &, const QDateTime &,
                                                                      const QDateTime &, long, long) override
    {
        return {};
    }
    tillora::ZuListPair<tillora::ZuOperateLog> getOperateLogsByTime(const QDateTime &, const QDateTime &, long,
                                                                    long) override
    {
        return {};
    }
    bool insertOperateLog(const tillora::ZuOperateLogPtr &) override { return false; }

private:
    std::atomic<int> &m_destroyed;
};
