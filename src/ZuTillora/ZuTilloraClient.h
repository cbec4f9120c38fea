#pragma once

#include "zutillora_global.h"
#include "ZuAGlacierClient.h"
#include "ZuITilloraClient.h"

#include <session.h>

namespace tillora {

// The farm client: a Glacier2 client of the session base ("ZuTilloraRouter") whose operations
// call the server's session for this login. It offers a callback object (ZuIceCallbackClient,
// "CallbackClient") that answers the server's relays with false.
//
// Each operation answers its empty result at once while there is no session (before initialize,
// or after the session was lost and not yet made anew), and otherwise calls the server, within
// the client's time-out (when it is not 0), synchronously (the session base always asks for that; the asynchronous road starts the call
// and answers the empty result). Ice failures, a failing query on the server among them, and
// answers the server leaves null (an unknown or foreign device or user) leave as
// zuice::ZuIceException "服务器问题：..." from handleException.
//
// Host threads may call at once. The callback handles of the asynchronous road are replaced by
// each initialize and read by calls, both under the client's mutex.
class ZUTILLORA_EXPORT ZuTilloraClient : public zuice::ZuAGlacierClient, public ZuITilloraClient
{
public:
    ZuTilloraClient(const std::string &routerName, const std::string &host, long port, const std::string &user,
                    const std::string &password, long keepAlive, zuice::DeliveryMode mode, int timeout);
    ZuTilloraClient(const ZuTilloraClient &) = delete;
    ZuTilloraClient &operator=(const ZuTilloraClient &) = delete;
    ~ZuTilloraClient() override;

    void onCreateListener(zuice::ZuListenerPtr listener) override;

    // The current session as a farm session; null when there is none.
    ServerSessionPrx getSessionProxy() const;

    zuice::ZuIClient *toIClient() const override;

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
    bool sendMessageToMobile(const QString &target, long number, const QByteArray &message) const override;
    bool sendMessageToCentralControl(const QString &first, const QString &target, const QString &third,
                                     long number, const QByteArray &message) const override;

protected:
    // Registers a new ZuIceCallbackClient and hands it to the session (setCallback).
    void onCreateCallback(const Glacier2::SessionPrx &session) override;
    void onConnected() override;

private:
    // The typed callbacks of the asynchronous calls, one per operation.
    struct Callbacks
    {
        Callback_ServerSession_getCentralControlsPtr getCentralControls;
        Callback_ServerSession_setCentralControlNamePtr setCentralControlName;
        Callback_ServerSession_getDevicesPtr getDevices;
        Callback_ServerSession_updateDevicePtr updateDevice;
        Callback_ServerSession_getImagePtr getImage;
        Callback_ServerSession_getControlDevicesPtr getControlDevices;
        Callback_ServerSession_getUserInfoPtr getUserInfo;
        Callback_ServerSession_getDeviceInfoPtr getDeviceInfo;
        Callback_ServerSession_getDeviceDatasByDevicePtr getDeviceDatasByDevice;
        Callback_ServerSession_insertDeviceDatasPtr insertDeviceDatas;
        Callback_ServerSession_getOperateLogsByDevicePtr getOperateLogsByDevice;
        Callback_ServerSession_getOperateLogsByTimePtr getOperateLogsByTime;
        Callback_ServerSession_insertOperateLogPtr insertOperateLog;
        Callback_ServerSession_sendMessageToMobilePtr sendMessageToMobile;
        Callback_ServerSession_sendMessageToCentralControlPtr sendMessageToCentralControl;
    };

    Callbacks callbacks() const;
    // Runs one operation: the empty result without a session; else, inside one guard for Ice
    // failures, the synchronous call (or the asynchronous one with the callbacks, answering the
    // empty result).
    template <typename Result, typename Sync, typename Async>
    Result invoke(const Result &empty, Sync sync, Async async) const;

    Callbacks m_callbacks;
};

} // namespace tillora
