/*
 * Defines the table names once, so code that names a table shares one spelling. As dynamically
 * initialised statics, they must not be used by static initialisers in other source files.
 */
#include "ZuFarmTables.h"

namespace tillora {

const QString ZuFarmTables::CentralControl = QStringLiteral("CentralControl");
const QString ZuFarmTables::DeviceSetting = QStringLiteral("DeviceSetting");
const QString ZuFarmTables::Devices = QStringLiteral("Devices");
const QString ZuFarmTables::UserInfo = QStringLiteral("UserInfo");
const QString ZuFarmTables::DeviceData = QStringLiteral("DeviceData");
const QString ZuFarmTables::OperateLog = QStringLiteral("OperateLog");
const QString ZuFarmTables::CameraImage = QStringLiteral("CameraImage");

} // namespace tillora
