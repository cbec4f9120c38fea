/*
 * Builds repeatable work site content for tests: names, values and scripts derive from the
 * arguments alone, so two sites filled alike can be compared. In each device the properties come
 * first, as the identifiers of the first two are gathered for the IOs that refer to them.
 */
#pragma once

#include "SlotParam.h"
#include "ZuConfigTestSite.h"

#include <QUuid>

namespace zutest {

// Fills a work site with devices ".D<n>" of properties of every kind, a clock-read IO and a
// modify IO with a slot each, the same content for the same arguments.
inline void FillWorkSite(zuconfiguration::ZuAWorkSite &site, int devices, int propertiesPerDevice,
                         const QString &title)
{
    using namespace zuconfiguration;
    site.SetTitle(title);
    site.SetCycle(250);
    for (int d = 0; d < devices; ++d) {
        QSharedPointer<ZuDevice> device(new ZuDevice);
        device->SetChannelId(ZuIdentify(QStringLiteral(".D%1").arg(d)));
        device->SetTimeout(100 + d);
        // Indexed by PropertyKind, so the order must follow the enum's values and the count must
        // match the 8 in p % 8. The UUID repeats the byte d + 1: device 0 gets sixteen bytes of 1.
        const QStringList values{QStringLiteral("-7"),
                                 QStringLiteral("12"),
                                 QStringLiteral("text \"%1\" & <b>\n").arg(title),
                                 QStringLiteral("2014-07-01 08:05:09"),
                                 QUuid::fromRfc4122(QByteArray(16, char(d + 1))).toString(),
                                 QStringLiteral("3.25"),
                                 QStringLiteral("0.5"),
                                 QStringLiteral("-3")};
        QList<ZuIdentify> carried;
        for (int p = 0; p < propertiesPerDevice; ++p) {
            const PropertyKind kind = PropertyKind(p % 8);
            const QString name = QStringLiteral("p%1").arg(p);
            device->AddProperty(MakeProperty(kind, name, values.at(kind)));
            // The scripts and slot below name p0 and p1, so propertiesPerDevice has to be at least
            // 2 for both to exist.
            if (p < 2)
                carried.append(device->GetIdentify().Add(name));
        }

        QSharedPointer<ZuClockReadPropertyIO> read(new ZuClockReadPropertyIO);
        read->SetIdentify(QStringLiteral("read"));
        read->SetNeedRequest(true);
        read->SetToPackageScript(QStringLiteral("Package.Push(1);"));
        read->SetAcceptScript(QStringLiteral("if (Package.GetSize() < 2) return false; p0 = Package.Get(1); return true;"));
        read->SetPropertys(carried);
        QSharedPointer<ZuModifyPropertyIO> modify(new ZuModifyPropertyIO);
        modify->SetIdentify(QStringLiteral("write"));
        modify->SetAcceptResult(d % 2 == 0);
        modify->SetToPackageScript(QStringLiteral("Package.Push(p1);"));
        // mid(1) drops p0 and leaves p1, the one property the write script pushes.
        modify->SetPropertys(carried.mid(1));
        QSharedPointer<ZuIOSlot> slot(new ZuIOSlot);
        slot->SetScript(QStringLiteral("[p0]"));
        slot->AddParam(SlotParam(device->GetIdentify().Add(QStringLiteral("p0")).ToString(), true, false));
        // The slot of every device names p1 of device 0, so the devices are not independent of
        // each other.
        slot->AddParam(SlotParam(QStringLiteral(".D0.p1"), false, true));
        modify->AddSlot(slot);
        device->AddIO(read);
        device->AddIO(modify);
        site.AddDevice(device);
    }
}

} // namespace zutest
