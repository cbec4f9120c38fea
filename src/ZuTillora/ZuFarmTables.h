#pragma once

#include "zutillora_global.h"

#include <QString>

namespace tillora {

// The table of each farm record, made once when the library loads. The SQL back end reads and
// writes the first five; the setting and camera tables are named only.
class ZUTILLORA_EXPORT ZuFarmTables
{
public:
    ZuFarmTables() = delete;

    static const QString CentralControl;
    static const QString DeviceSetting;
    static const QString Devices; // plural, unlike the others
    static const QString UserInfo;
    static const QString DeviceData;
    static const QString OperateLog;
    static const QString CameraImage;
};

} // namespace tillora
