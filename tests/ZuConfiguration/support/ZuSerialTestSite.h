#pragma once

#include "SlotParam.h"
#include "ZuChannel/ZuCom232Channel.h"
#include "ZuConfigTestSite.h"
#include "ZuFakeSerialDevice.h"
#include "ZuSocatPair.h"

#include <QByteArray>

namespace zutest {

// A serial line for one test: a socat pair in folder, its end "a" for the channel and a fake
// device on its end "b".
struct ZuSerialLine
{
    ZuSocatPair pair;
    ZuFakeSerialDevice device;

    explicit ZuSerialLine(const QString &folder)
        : pair(folder)
        , device(folder + QStringLiteral("/b"))
    {
    }

    bool Open() { return pair.Start() && device.Open(); }
    QString Port() const { return pair.PathA(); }
    // Bytes the device sent that wait at the channel's end, unread.
    int PendingAtPort() const { return pair.PendingAtA(); }
};

// The protocol of the test devices. Device n answers the clock read "R n" with "V n hi lo ;"
// (its value, big-endian) and takes a new set point as "S n value".
inline QByteArray ReadRequest(int device)
{
    return QByteArray("R") + char(device);
}

inline QByteArray ValueReply(int device, int value)
{
    return QByteArray("V") + char(device) + char((value >> 8) & 0xFF) + char(value & 0xFF) + ';';
}

inline QByteArray SetPointRequest(int device, int value)
{
    return QByteArray("S") + char(device) + char(value & 0xFF);
}

// A device answering every read at once with value.
inline void AnswerWith(ZuFakeSerialDevice &fake, int device, int value)
{
    fake.SetReply(ReadRequest(device), QList<ZuFakeSerialDevice::Chunk>{{0, ValueReply(device, value)}});
}

// A COM channel "COM<n>" on port with the default serial settings.
inline QSharedPointer<zuconfiguration::ZuCom232Channel> MakeComChannel(int n, const QString &port)
{
    QSharedPointer<zuconfiguration::ZuCom232Channel> channel(new zuconfiguration::ZuCom232Channel);
    channel->SetIdentify(QStringLiteral("COM%1").arg(n));
    zuconfiguration::ComPortSettings settings;
    settings.portName = port;
    channel->SetSettings(settings);
    return channel;
}

// Adds channel to site and answers a new device on it (its time-out timeoutMs), not yet added.
inline QSharedPointer<zuconfiguration::ZuDevice> NewDeviceOn(zuconfiguration::ZuAWorkSite &site,
                                                            const QSharedPointer<zuconfiguration::ZuIChannel> &channel,
                                                            long timeoutMs)
{
    site.AddChannel(channel);
    QSharedPointer<zuconfiguration::ZuDevice> device(new zuconfiguration::ZuDevice);
    device->SetChannelId(channel->GetIdentify());
    device->SetTimeout(timeoutMs);
    return device;
}

// Adds to site channel and, on it, device n (".COM<n>", its time-out timeoutMs) speaking the
// protocol: int properties "value" and "setpoint", a clock-read IO "read" that asks for the value,
// and a modify IO "write" that sends the set point, run by a slot whenever "setpoint" is set.
inline QSharedPointer<zuconfiguration::ZuDevice> AddSerialDevice(zuconfiguration::ZuAWorkSite &site,
                                                                 const QSharedPointer<zuconfiguration::ZuIChannel> &channel,
                                                                 int n, long timeoutMs)
{
    using namespace zuconfiguration;
    const QSharedPointer<ZuDevice> device = NewDeviceOn(site, channel, timeoutMs);
    device->AddProperty(MakeProperty(IntProperty, QStringLiteral("value"), QStringLiteral("-1")));
    device->AddProperty(MakeProperty(IntProperty, QStringLiteral("setpoint"), QStringLiteral("0")));
    const ZuIdentify id = device->GetIdentify();

    QSharedPointer<ZuClockReadPropertyIO> read(new ZuClockReadPropertyIO);
    read->SetIdentify(QStringLiteral("read"));
    read->SetNeedRequest(true);
    read->SetPropertys({id.Add(QStringLiteral("value"))});
    read->SetToPackageScript(QStringLiteral("Package.Push(82); Package.Push(%1);").arg(n));
    read->SetAcceptScript(QStringLiteral("if (Package.GetSize() < 5) return false;\n"
                                         "if (Package.Get(0) != 86 || Package.Get(1) != %1 || Package.Get(4) != 59)\n"
                                         "    return false;\n"
                                         "value = Package.Get(2) * 256 + (Package.Get(3) & 0xFF);\n"
                                         "return true;")
                              .arg(n));

    QSharedPointer<ZuModifyPropertyIO> write(new ZuModifyPropertyIO);
    write->SetIdentify(QStringLiteral("write"));
    write->SetPropertys({id.Add(QStringLiteral("setpoint"))});
    write->SetToPackageScript(QStringLiteral("Package.Push(83); Package.Push(%1); Package.Push(setpoint);").arg(n));
    QSharedPointer<ZuIOSlot> slot(new ZuIOSlot);
    slot->SetScript(QStringLiteral("[setpoint]"));
    slot->AddParam(SlotParam(id.Add(QStringLiteral("setpoint")).ToString(), true, false));
    write->AddSlot(slot);

    device->AddIO(read);
    device->AddIO(write);
    site.AddDevice(device);
    return device;
}

// The scripts of clock IO i of a polled device: the request "R i" and the accept script that takes
// "V i hi lo ;" into the property "v<i>".
inline QString PolledRequestScript(int i)
{
    return QStringLiteral("Package.Push(82); Package.Push(%1);").arg(i);
}

inline QString PolledAcceptScript(int i)
{
    return QStringLiteral("if (Package.GetSize() < 5) return false;\n"
                          "if (Package.Get(0) != 86 || Package.Get(1) != %1 || Package.Get(4) != 59)\n"
                          "    return false;\n"
                          "v%1 = Package.Get(2) * 256 + (Package.Get(3) & 0xFF);\n"
                          "return true;")
        .arg(i);
}

// Adds to site channel and, on it, a device (its time-out timeoutMs) with ios int properties
// "v1", "v2", ... and as many clock-read IOs "read1", "read2", ... of kind IO, IO i asking for
// value i with the test protocol (the fake device answers "R i" as device i). The IOs made are
// appended to made when given.
template <typename IO>
QSharedPointer<zuconfiguration::ZuDevice> AddPolledDeviceOf(zuconfiguration::ZuAWorkSite &site,
                                                            const QSharedPointer<zuconfiguration::ZuIChannel> &channel,
                                                            int ios, long timeoutMs,
                                                            QList<QSharedPointer<IO>> *made = nullptr)
{
    using namespace zuconfiguration;
    const QSharedPointer<ZuDevice> device = NewDeviceOn(site, channel, timeoutMs);
    for (int i = 1; i <= ios; ++i) {
        device->AddProperty(MakeProperty(IntProperty, QStringLiteral("v%1").arg(i), QStringLiteral("0")));
        QSharedPointer<IO> io(new IO);
        io->SetIdentify(QStringLiteral("read%1").arg(i));
        io->SetNeedRequest(true);
        io->SetPropertys({device->GetIdentify().Add(QStringLiteral("v%1").arg(i))});
        io->SetToPackageScript(PolledRequestScript(i));
        io->SetAcceptScript(PolledAcceptScript(i));
        device->AddIO(io);
        if (made)
            made->append(io);
    }
    site.AddDevice(device);
    return device;
}

// AddPolledDeviceOf with the clock-read IOs of the library.
inline QSharedPointer<zuconfiguration::ZuDevice> AddPolledDevice(zuconfiguration::ZuAWorkSite &site,
                                                                 const QSharedPointer<zuconfiguration::ZuIChannel> &channel,
                                                                 int ios, long timeoutMs)
{
    return AddPolledDeviceOf<zuconfiguration::ZuClockReadPropertyIO>(site, channel, ios, timeoutMs);
}

} // namespace zutest
