#pragma once

// The farm's data service. Not the base library's zuqtbase::ZuIDatabase: include this header from
// this folder (or through the headers that name it), since that one has the same file name.

#include "zutillora_global.h"
#include "ZuCentralControl.h"
#include "ZuDevice.h"
#include "ZuDeviceData.h"
#include "ZuFarmKinds.h"
#include "ZuListPair.h"
#include "ZuOperateLog.h"
#include "ZuUserInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <QUuid>

namespace tillora {

// The farm's data service: implemented by the SQL back end that a server owns (ZuDBSqlserver)
// and by the client (ZuTilloraClient), which forwards each call to its server session.
//
// Paging: a list operation ends with the page size (rows per page; 0 or less: every row) and the
// 1-based page number (0 or less: from the first row); the answer pairs the count of the whole
// query with the page's records. Numbers are 32-bit, as the wire carries them.
class ZUTILLORA_EXPORT ZuIDatabase
{
public:
    ZuIDatabase();
    ZuIDatabase(const ZuIDatabase &other);
    ZuIDatabase &operator=(const ZuIDatabase &other);
    virtual ~ZuIDatabase();

    // The central controls whose UserID is userId.
    virtual ZuListPair<ZuCentralControl> getCentralControls(const QString &userId, long pageSize,
                                                            long pageNumber) = 0;
    virtual void setCentralControlName(const QUuid &key, const QString &name) = 0;
    // The devices of the user's central controls.
    virtual ZuListPair<ZuDevice> getDevices(const QString &userId, long pageSize, long pageNumber) = 0;
    // Stores the fields in which after differs from before, for the device whose KeyGuid is
    // before's.
    virtual void updateDevice(const ZuDevice &before, const ZuDevice &after) = 0;
    virtual QPair<int, QByteArray> getImage(const QUuid &key, long pageSize, long pageNumber) = 0;
    // The controllable devices (ZuDevice::getCanControlDeviceKinds) of a central control.
    virtual ZuListPair<ZuDevice> getControlDevices(const QUuid &key, long pageSize, long pageNumber) = 0;
    virtual ZuDevicePtr getDeviceInfo(const QUuid &key) = 0;
    // The user whose IdCard is the login name.
    virtual ZuUserInfoPtr getUserInfo(const QString &idCard) = 0;
    // The samples of a device later than start and earlier than end, both to the whole second.
    virtual ZuListPair<ZuDeviceData> getDeviceDatasByDevice(const QUuid &key, const QDateTime &start,
                                                            const QDateTime &end, SampleDensity density,
                                                            long pageSize, long pageNumber) = 0;
    // True when every sample was stored.
    virtual bool insertDeviceDatas(const QList<ZuDeviceDataPtr> &datas) = 0;
    virtual ZuListPair<ZuOperateLog> getOperateLogsByDevice(const QUuid &key, const QDateTime &start,
                                                            const QDateTime &end, long pageSize,
                                                            long pageNumber) = 0;
    // The entries of every device between the two times.
    virtual ZuListPair<ZuOperateLog> getOperateLogsByTime(const QDateTime &start, const QDateTime &end,
                                                          long pageSize, long pageNumber) = 0;
    virtual bool insertOperateLog(const ZuOperateLogPtr &log) = 0;
    // The entries of the devices of the user's central controls between the two times (as
    // getOperateLogsByDevice takes them), in time order. This form puts them together from
    // getDevices and getOperateLogsByDevice and pages them itself; a back end that can select the
    // page at once overrides it.
    virtual ZuListPair<ZuOperateLog> getOperateLogsOfUser(const QString &userId, const QDateTime &start,
                                                          const QDateTime &end, long pageSize, long pageNumber);
    // The central controls whose own identifier (CentralControlID) is centralControlId: the rows of
    // a central control that logs in under its identifier. This form finds none; a back end that
    // can select them overrides it.
    virtual ZuListPair<ZuCentralControl> getCentralControlsByID(const QString &centralControlId, long pageSize,
                                                                long pageNumber);
};

} // namespace tillora
