/*
 * Reduces lists of farm records to lists of keys or second offsets, in the order received, so a
 * test can compare a whole answer with one literal list. At goes the other way and makes a time
 * from an offset.
 */
#pragma once

#include "FarmTestData.h"
#include "ZuDevice.h"
#include "ZuDeviceData.h"
#include "ZuOperateLog.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

// What the farm tests compare of the records they get: keys, and times as seconds after
// FarmTestData::Base.
namespace farmtest {

inline QList<QUuid> Keys(const QList<tillora::ZuDevicePtr> &devices)
{
    QList<QUuid> keys;
    for (const tillora::ZuDevicePtr &device : devices)
        keys << device->getKeyGuid();
    return keys;
}

// secsTo counts whole seconds, so a time of Base + 3.4 s gives 3. The pointers are dereferenced
// unchecked and must not be null.
inline QList<int> Seconds(const QList<tillora::ZuDeviceDataPtr> &samples)
{
    QList<int> seconds;
    for (const tillora::ZuDeviceDataPtr &sample : samples)
        seconds << int(FarmTestData::Base.secsTo(sample->getDatetime()));
    return seconds;
}

inline QList<int> Seconds(const QList<tillora::ZuOperateLogPtr> &logs)
{
    QList<int> seconds;
    for (const tillora::ZuOperateLogPtr &log : logs)
        seconds << int(FarmTestData::Base.secsTo(log->getDateTime()));
    return seconds;
}

// At(2, 999) is 10:00:02.999, still within second 2; a negative second lies before Base.
inline QDateTime At(int second, int msec = 0)
{
    return FarmTestData::Base.addSecs(second).addMSecs(msec);
}

} // namespace farmtest
