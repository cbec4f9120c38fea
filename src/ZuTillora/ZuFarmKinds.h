#pragma once

#include "ZuFieldTraits.h"

#include <session.h>

#include <QtGlobal>

namespace tillora {

// What a device is. Stored and sent as its number; any 32-bit number is carried unchanged, the
// named ones are those the library knows (ZuDevice, ZuDeviceHelperFactory).
enum DeviceKind : qint32 {
    KindTemperature = 0,
    KindHumidity = 1,
    KindInfrared = 2,
    KindRoller = 3, // controllable
    KindWater = 4,  // controllable
    KindLight = 5,  // controllable
    KindTemhum = 6,
    KindAir = 7,
    KindCamera = 8
};

// How the value text of a device setting reads.
enum DataType : qint32 {
    SettingInteger = 0, // decimal integer ("TOTAL_LEN", "STEP_LEN")
    SettingUnused = 1,  // not used by the library
    SettingFloat = 2,   // floating-point number ("UP_LIMIT", "DOWN_LIMIT")
    SettingBool = 3,    // "true" or "false" ("RUN_STATUS", "WARN_VALID")
    SettingDefault = 4  // the type of a default-constructed setting
};

// The density of the samples getDeviceDatasByDevice asks for (the wire's zSampleDensity).
typedef zSampleDensity SampleDensity;

namespace detail {

// An enumeration stored as a 32-bit signed integer and handed to the fields framework as a long
// field (type code 0). Text outside the 32-bit range, or no number, reads as 0; an enumeration
// without a fixed type reads only its named values, others as 0.
template <typename E, qint32 Lowest, qint32 Highest>
struct EnumFieldTraits
{
    static QString ToString(E v) { return QString::number(qint32(v)); }
    static QString ToQuoteString(E v) { return ToString(v); }
    static QString ToSoapString(E v) { return ToString(v); }
    static void FromString(const QString &text, E &v)
    {
        const qint64 parsed = zufield_detail::ParseInteger(text);
        v = parsed >= Lowest && parsed <= Highest ? E(parsed) : E(0);
    }
    static bool IsEqual(E a, E b) { return a == b; }
    static int Type() { return 0; }
};

} // namespace detail

} // namespace tillora

template <>
struct ZuFieldTraits<tillora::DeviceKind>
    : tillora::detail::EnumFieldTraits<tillora::DeviceKind, std::numeric_limits<qint32>::min(),
                                       std::numeric_limits<qint32>::max()> {};
template <>
struct ZuFieldTraits<tillora::DataType>
    : tillora::detail::EnumFieldTraits<tillora::DataType, std::numeric_limits<qint32>::min(),
                                       std::numeric_limits<qint32>::max()> {};
template <>
struct ZuFieldTraits<tillora::SensorDataType>
    : tillora::detail::EnumFieldTraits<tillora::SensorDataType, tillora::SensorDataType0,
                                       tillora::SensorDataType1> {};
