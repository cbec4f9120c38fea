/*
 * Turns each farm operation into a remote call on the current session. A public method puts its
 * arguments into wire form and gives invoke an empty result and two lambdas, one for the
 * synchronous and one for the asynchronous call. invoke fetches the session, picks the lambda by
 * delivery mode and passes Ice failures to handleException. Synchronous answers are turned into
 * Qt-side records inside that same guard; asynchronous ones go to the listener through the handles
 * that onCreateListener stores. Those handles are shared between threads, so they are swapped and
 * copied under the mutex inherited from the base.
 */
#include "ZuTilloraClient.h"

#include "ZuIceCallbackClient.h"
#include "ZuIceRuntime.h"
#include "ZuWireText.h"

#include <Ice/Ice.h>

namespace tillora {

namespace {

using zuice::ZuListener;

// A page of wire records as records; a null pair or element raises IceUtil::NullHandleException.
template <typename Record, typename WirePair>
ZuListPair<Record> fromWirePair(const WirePair &pair)
{
    if (!pair)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    // first is the server's number, passed on as sent and not computed from the records: an answer
    // with first 57 and 20 records gives a page with first 57 and 20 entries, in the order
    // received.
    ZuListPair<Record> page;
    page.first = pair->first;
    // The page is all or nothing: if one record fails to convert, the exception leaves before the
    // page is returned and the records already built go with it.
    for (const auto &item : pair->second)
        page.second.append(QSharedPointer<Record>::create(item));
    return page;
}

// For the operations whose page arguments are Ice::Int. Where long has 64 bits, a plain conversion
// of 3000000000 would typically arrive as -1294967296, so the number goes through clampToInt
// first.
Ice::Int wireInt(long number)
{
    return ZuWireText::clampToInt(number);
}

// Lets a null handle fail as an IceUtil exception, which invoke catches like a failed call. The
// result is a reference to the argument, so with a temporary it must be used or copied within the
// same full expression, as the callers here do.
template <typename Pointer>
const Pointer &notNull(const Pointer &pointer)
{
    if (!pointer)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    return pointer;
}

} // namespace

// Everything goes to the base, which also holds the time-out and the mutex used below. The
// callback handles stay null until onCreateListener has run.
ZuTilloraClient::ZuTilloraClient(const std::string &routerName, const std::string &host, long port,
                                 const std::string &user, const std::string &password, long keepAlive,
                                 zuice::DeliveryMode mode, int timeout)
    : zuice::ZuAGlacierClient(routerName, host, port, user, password, keepAlive, mode, timeout)
{
}

// The stop has to happen in this destructor: by the time the base's destructor runs, m_callbacks
// is already destroyed and virtual calls no longer reach the overrides of this class.
ZuTilloraClient::~ZuTilloraClient()
{
    // No attempt may reach the hooks of this part while it goes.
    stopKeepAlive();
}

// Binds one listener to a handle for every operation. An operation added to Callbacks needs its
// line here too, or its handle stays null. The full set is built in a local first, so a failure
// halfway leaves the old set in place.
void ZuTilloraClient::onCreateListener(zuice::ZuListenerPtr listener)
{
    Callbacks made;
    made.getCentralControls = newCallback_ServerSession_getCentralControls(
        listener, &ZuListener::dropResponse<CentralControlListPairPtr>, &ZuListener::exception, &ZuListener::sent);
    // An operation without a result takes the plain response method, which has no value to
    // receive.
    made.setCentralControlName = newCallback_ServerSession_setCentralControlName(
        listener, &ZuListener::response, &ZuListener::exception, &ZuListener::sent);
    made.getDevices = newCallback_ServerSession_getDevices(listener, &ZuListener::dropResponse<DeviceListPairPtr>,
                                                           &ZuListener::exception, &ZuListener::sent);
    made.updateDevice = newCallback_ServerSession_updateDevice(listener, &ZuListener::response,
                                                               &ZuListener::exception, &ZuListener::sent);
    made.getImage = newCallback_ServerSession_getImage(listener, &ZuListener::dropResponse<ByteArrayPairPtr>,
                                                       &ZuListener::exception, &ZuListener::sent);
    made.getControlDevices = newCallback_ServerSession_getControlDevices(
        listener, &ZuListener::dropResponse<DeviceListPairPtr>, &ZuListener::exception, &ZuListener::sent);
    made.getUserInfo = newCallback_ServerSession_getUserInfo(listener, &ZuListener::dropResponse<UserInfoPtr>,
                                                             &ZuListener::exception, &ZuListener::sent);
    made.getDeviceInfo = newCallback_ServerSession_getDeviceInfo(listener, &ZuListener::dropResponse<DevicePtr>,
                                                                 &ZuListener::exception, &ZuListener::sent);
    made.getDeviceDatasByDevice = newCallback_ServerSession_getDeviceDatasByDevice(
        listener, &ZuListener::dropResponse<DeviceDataListPairPtr>, &ZuListener::exception, &ZuListener::sent);
    // A bool arrives by value, not as a handle to a class, so its response method needs the
    // by-value signature; dropResponse would not match.
    made.insertDeviceDatas = newCallback_ServerSession_insertDeviceDatas(
        listener, &ZuListener::dropValueResponse<bool>, &ZuListener::exception, &ZuListener::sent);
    made.getOperateLogsByDevice = newCallback_ServerSession_getOperateLogsByDevice(
        listener, &ZuListener::dropResponse<OperateLogListPairPtr>, &ZuListener::exception, &ZuListener::sent);
    made.getOperateLogsByTime = newCallback_ServerSession_getOperateLogsByTime(
        listener, &ZuListener::dropResponse<OperateLogListPairPtr>, &ZuListener::exception, &ZuListener::sent);
    made.insertOperateLog = newCallback_ServerSession_insertOperateLog(
        listener, &ZuListener::dropValueResponse<bool>, &ZuListener::exception, &ZuListener::sent);
    made.sendMessageToMobile = newCallback_ServerSession_sendMessageToMobile(
        listener, &ZuListener::dropValueResponse<bool>, &ZuListener::exception, &ZuListener::sent);
    made.sendMessageToCentralControl = newCallback_ServerSession_sendMessageToCentralControl(
        listener, &ZuListener::dropValueResponse<bool>, &ZuListener::exception, &ZuListener::sent);
    // lock is declared after made and so is destroyed before it: the mutex is already free when
    // the replaced handles are released.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::swap(m_callbacks, made);
    // The handles replaced go with made, outside nothing else's reach.
}

// uncheckedCast makes no remote call and keeps a null proxy null, so this is cheap to ask before
// each operation. A session of another type would show only when an operation is called on it.
ServerSessionPrx ZuTilloraClient::getSessionProxy() const
{
    return ServerSessionPrx::uncheckedCast(session());
}

// The interface wants a mutable pointer from a const method, hence the cast. It points to this
// very object and passes no ownership, so it must not be used after the client is gone.
zuice::ZuIClient *ZuTilloraClient::toIClient() const
{
    return const_cast<ZuTilloraClient *>(this);
}

// The callback object must be registered first, since setCallback sends its proxy. The session
// comes from the parameter, not from getSessionProxy. A new session knows nothing of the callback
// given to an earlier one, so each needs its own setCallback; a servant built on ZuTSession keeps
// the first callback it accepts and ignores later ones.
void ZuTilloraClient::onCreateCallback(const Glacier2::SessionPrx &session)
{
    const CallbackClientPrx callback =
        CallbackClientPrx::uncheckedCast(registerCallback(new ZuIceCallbackClient(this), "CallbackClient"));
    ServerSessionPrx::uncheckedCast(session)->setCallback(callback);
}

// Nothing is left to do here: the callback object and the listener handles are set up in the two
// hooks above.
void ZuTilloraClient::onConnected()
{
}

// Answers a copy, so a call being started keeps its handles alive and unchanged even when
// onCreateListener swaps in a new set meanwhile.
ZuTilloraClient::Callbacks ZuTilloraClient::callbacks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_callbacks;
}

// Result is deduced from empty, so the synchronous lambda must return something convertible to
// that type. Both lambdas run, if at all, before invoke returns, which is why the callers may
// capture their locals and parameters by reference.
template <typename Result, typename Sync, typename Async>
Result ZuTilloraClient::invoke(const Result &empty, Sync sync, Async async) const
{
    // scope stays alive until invoke returns and so spans the whole call. The session is read once
    // into a local, so the null check and the call see the same proxy even if the client's session
    // changes in between.
    const CallScope scope(*this);
    ServerSessionPrx session = scope.isOpen() ? getSessionProxy() : nullptr;
    if (!session)
        return empty;
    // Argument and answer conversions done in the lambdas run in here as well, so a null handle
    // found by notNull or fromWirePair takes the same path as a remote failure. Exceptions not
    // derived from IceUtil::Exception pass through untouched.
    try {
        // The client's time-out bounds every call, as it bounds the router's: a call that the
        // router or the server never answers fails instead of holding its thread for ever.
        if (m_timeout > 0)
            session = session->ice_invocationTimeout(m_timeout);
        // Only failures to start the asynchronous call are caught below; one that comes later goes
        // to the exception method of the listener.
        if (!deliveryModeIsBatch()) {
            async(session, callbacks());
            return empty;
        }
        return sync(session);
    } catch (const IceUtil::Exception &e) {
        handleException(e);
        writeLog(zuice::ZuIceRuntime::describe(e));
    }
    return empty;
}

// The text is converted once, before invoke, and serves both lambdas. The asynchronous one may
// refer to this local because begin_ methods marshal their arguments before they return.
ZuListPair<ZuCentralControl> ZuTilloraClient::getCentralControls(const QString &userId, long pageSize,
                                                                 long pageNumber)
{
    const std::string user = ZuWireText::toWire(userId);
    return invoke(
        ZuListPair<ZuCentralControl>(),
        [&](const ServerSessionPrx &s) {
            return fromWirePair<ZuCentralControl>(s->getCentralControls(user, wireInt(pageSize), wireInt(pageNumber)));
        },
        [&](const ServerSessionPrx &s, const Callbacks &c) {
            s->begin_getCentralControls(user, wireInt(pageSize), wireInt(pageNumber), c.getCentralControls);
        });
}

// invoke has to return a value, so operations without a result use a 0 that nobody reads. The
// conversions sit in the lambdas and are done only when there is a session.
void ZuTilloraClient::setCentralControlName(const QUuid &key, const QString &name)
{
    invoke(
        0,
        [&](const ServerSessionPrx &s) {
            s->setCentralControlName(ZuWireText::uuidToWire(key), ZuWireText::toWire(name));
            return 0;
        },
        [&](const ServerSessionPrx &s, const Callbacks &c) {
            s->begin_setCentralControlName(ZuWireText::uuidToWire(key), ZuWireText::toWire(name),
                                           c.setCentralControlName);
        });
}

ZuListPair<ZuDevice> ZuTilloraClient::getDevices(const QString &userId, long pageSize, long pageNumber)
{
    const std::string user = ZuWireText::toWire(userId);
    return invoke(
        ZuListPair<ZuDevice>(),
        [&](const ServerSessionPrx &s) {
            return fromWirePair<ZuDevice>(s->getDevices(user, wireInt(pageSize), wireInt(pageNumber)));
        },
        [&](const ServerSessionPrx &s, const Callbacks &c) {
            s->begin_getDevices(user, wireInt(pageSize), wireInt(pageNumber), c.getDevices);
        });
}

// Sends both states of the device in full; no comparison is made here, so equal states are sent
// too.
void ZuTilloraClient::updateDevice(const ZuDevice &before, const ZuDevice &after)
{
    invoke(
        0,
        [&](const ServerSessionPrx &s) {
            s->updateDevice(before.toIce(), after.toIce());
            return 0;
        },
        [&](const ServerSessionPrx &s, const Callbacks &c) {
            s->begin_updateDevice(before.toIce(), after.toIce(), c.updateDevice);
        });
}

QPair<int, QByteArray> ZuTilloraClient::getImage(const QUuid &key, long pageSize, long pageNumber)
{
    const std::string device = ZuWireText::uuidToWire(key);
    return invoke(
        QPair<int, QByteArray>(0, QByteArray()),
        [&](const ServerSessionPrx &s) {
            // The named handle keeps the answer alive while its two parts are read in the next
            // statement.
            const ByteArrayPairPtr image = notNull(s->getImage(device, wireInt(pageSize), wireInt(pageNumber)));
            return qMakePair(int(image->first), ZuWireText::bytesFromWire(image->second));
        },
        [&](const ServerSessionPrx &s, const Callbacks &c) {
            s->begin_getImage(device, wireInt(pageSize), wireInt(pageNumber), c.getImage);
        });
}

ZuListPair<ZuDevice> ZuTilloraClient::getControlDevices(const QUuid &key, long pageSize, long pageNumber)
{
    const std::string control = ZuWireText::uuidToWire(key);
    return invoke(
        ZuListPair<ZuDevice>(),
        [&](const ServerSessionPrx &s) {
            return fromWirePair<ZuDevice>(s->getControlDevices(control, wireInt(pageSize), wireInt(pageNumber)));
        },
        [&](const ServerSessionPrx &s, const Callbacks &c) {
            s->begin_getControlDevices(control, wireInt(pageSize), wireInt(pageNumber), c.getControlDevices);
        });
}

// A null pointer is the empty result, so callers must check for it before use: it comes back
// without a session and on every asynchronous call.
ZuDevicePtr ZuTilloraClient::getDeviceInfo(const QUuid &key)
{
    const std::string device = ZuWireText::uuidToWire(key);
    return invoke(
        ZuDevicePtr(),
        [&](const ServerSessionPrx &s) { return ZuDevicePtr::create(s->getDeviceInfo(device)); },
        [&](const ServerSessionPrx &s, const Callbacks &c) { s->begin_getDeviceInfo(device, c.getDeviceInfo); });
}

ZuUserInfoPtr ZuTilloraClient::getUserInfo(const QString &idCard)
{
    const std::string login = ZuWireText::toWire(idCard);
    return invoke(
        ZuUserInfoPtr(),
        [&](const ServerSessionPrx &s) { return ZuUserInfoPtr::create(s->getUserInfo(login)); },
        [&](const ServerSessionPrx &s, const Callbacks &c) { s->begin_getUserInfo(login, c.getUserInfo); });
}

// The page arguments travel as Ice::Long, which holds any long, so unlike the Ice::Int operations
// no clamping is needed. The order of start and end is not checked here.
ZuListPair<ZuDeviceData> ZuTilloraClient::getDeviceDatasByDevice(const QUuid &key, const QDateTime &start,
                                                                 const QDateTime &end, SampleDensity density,
                                                                 long pageSize, long pageNumber)
{
    const std::string device = ZuWireText::uuidToWire(key);
    const std::string from = ZuWireText::dateToWire(start);
    const std::string to = ZuWireText::dateToWire(end);
    return invoke(
        ZuListPair<ZuDeviceData>(),
        [&](const ServerSessionPrx &s) {
            return fromWirePair<ZuDeviceData>(
                s->getDeviceDatasByDevice(device, from, to, density, Ice::Long(pageSize), Ice::Long(pageNumber)));
        },
        [&](const ServerSessionPrx &s, const Callbacks &c) {
            s->begin_getDeviceDatasByDevice(device, from, to, density, Ice::Long(pageSize), Ice::Long(pageNumber),
                                            c.getDeviceDatasByDevice);
        });
}

bool ZuTilloraClient::insertDeviceDatas(const QList<ZuDeviceDataPtr> &datas)
{
    // Built in a lambda so that it runs inside invoke's guard. One null element fails the whole
    // list before anything is sent; an empty list is still sent, as an empty sequence.
    const auto wire = [&datas] {
        DeviceDataSeq sequence;
        for (const ZuDeviceDataPtr &data : datas)
            sequence.push_back(notNull(data)->toIce());
        return sequence;
    };
    // false has several meanings: no session, an asynchronous call just started, or the server's
    // own answer.
    return invoke(
        false, [&](const ServerSessionPrx &s) { return s->insertDeviceDatas(wire()); },
        [&](const ServerSessionPrx &s, const Callbacks &c) { s->begin_insertDeviceDatas(wire(), c.insertDeviceDatas); });
}

ZuListPair<ZuOperateLog> ZuTilloraClient::getOperateLogsByDevice(const QUuid &key, const QDateTime &start,
                                                                 const QDateTime &end, long pageSize,
                                                                 long pageNumber)
{
    const std::string device = ZuWireText::uuidToWire(key);
    const std::string from = ZuWireText::dateToWire(start);
    const std::string to = ZuWireText::dateToWire(end);
    return invoke(
        ZuListPair<ZuOperateLog>(),
        [&](const ServerSessionPrx &s) {
            return fromWirePair<ZuOperateLog>(
                s->getOperateLogsByDevice(device, from, to, Ice::Long(pageSize), Ice::Long(pageNumber)));
        },
        [&](const ServerSessionPrx &s, const Callbacks &c) {
            s->begin_getOperateLogsByDevice(device, from, to, Ice::Long(pageSize), Ice::Long(pageNumber),
                                            c.getOperateLogsByDevice);
        });
}

// Selects by time alone: no device key is sent, unlike getOperateLogsByDevice.
ZuListPair<ZuOperateLog> ZuTilloraClient::getOperateLogsByTime(const QDateTime &start, const QDateTime &end,
                                                               long pageSize, long pageNumber)
{
    const std::string from = ZuWireText::dateToWire(start);
    const std::string to = ZuWireText::dateToWire(end);
    return invoke(
        ZuListPair<ZuOperateLog>(),
        [&](const ServerSessionPrx &s) {
            return fromWirePair<ZuOperateLog>(
                s->getOperateLogsByTime(from, to, Ice::Long(pageSize), Ice::Long(pageNumber)));
        },
        [&](const ServerSessionPrx &s, const Callbacks &c) {
            s->begin_getOperateLogsByTime(from, to, Ice::Long(pageSize), Ice::Long(pageNumber),
                                          c.getOperateLogsByTime);
        });
}

// The null check runs only once a session is found: a null log raises an error then, but without a
// session simply gives false.
bool ZuTilloraClient::insertOperateLog(const ZuOperateLogPtr &log)
{
    return invoke(
        false, [&](const ServerSessionPrx &s) { return s->insertOperateLog(notNull(log)->toIce()); },
        [&](const ServerSessionPrx &s, const Callbacks &c) {
            s->begin_insertOperateLog(notNull(log)->toIce(), c.insertOperateLog);
        });
}

// Const, as is the other send method, which is why invoke and callbacks are const too.
bool ZuTilloraClient::sendMessageToMobile(const QString &target, long number, const QByteArray &message) const
{
    const std::string login = ZuWireText::toWire(target);
    return invoke(
        false,
        [&](const ServerSessionPrx &s) {
            return s->sendMessageToMobile(login, Ice::Long(number), ZuWireText::bytesToWire(message));
        },
        [&](const ServerSessionPrx &s, const Callbacks &c) {
            s->begin_sendMessageToMobile(login, Ice::Long(number), ZuWireText::bytesToWire(message),
                                         c.sendMessageToMobile);
        });
}

// The three texts have the same type, so the compiler would not notice a swap: they must stay in
// the order first, target, third in both lambdas.
bool ZuTilloraClient::sendMessageToCentralControl(const QString &first, const QString &target, const QString &third,
                                                  long number, const QByteArray &message) const
{
    const std::string text1 = ZuWireText::toWire(first);
    const std::string login = ZuWireText::toWire(target);
    const std::string text2 = ZuWireText::toWire(third);
    return invoke(
        false,
        [&](const ServerSessionPrx &s) {
            return s->sendMessageToCentralControl(text1, login, text2, Ice::Long(number),
                                                  ZuWireText::bytesToWire(message));
        },
        [&](const ServerSessionPrx &s, const Callbacks &c) {
            s->begin_sendMessageToCentralControl(text1, login, text2, Ice::Long(number),
                                                 ZuWireText::bytesToWire(message), c.sendMessageToCentralControl);
        });
}

} // namespace tillora
