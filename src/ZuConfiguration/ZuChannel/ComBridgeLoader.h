#pragma once

#include "zuconfiguration_global.h"

#include <QString>

namespace zuconfiguration {

struct ComPortSettings;

// The values a serial-port bridge configures a line with, converted from a channel's settings.
struct ComBridgeArguments
{
    int baudRate = 9600;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;
};

// Converts a channel's serial settings into what the bridge's SetCom takes: a supported baud
// rate at or above the setting (76800 gives 115200, an unknown rate 9600), the parity letter (N
// for anything but O, E, M and S), 5 to 8 data bits (8 for anything else) and 1 or 2 stop bits (2
// for 1.5 and 2).
class ZUCONFIGURATION_EXPORT ComBridgeLoader
{
public:
    static int ConvertBaudRate(long baudRate);
    static char ConvertParity(const QString &parity);
    static int ConvertDataBits(int dataBits);
    static int ConvertStopBits(double stopBits);
    static ComBridgeArguments Convert(const ComPortSettings &settings);
};

} // namespace zuconfiguration
