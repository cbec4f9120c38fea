/*
 * Maps stored serial port settings to the values a bridge is started with. Convert treats the four
 * settings independently, and a value that is not supported falls back to its part of 9600 baud,
 * no parity, 8 data bits and 1 stop bit instead of failing.
 */
#include "ComBridgeLoader.h"

#include "ComPortSettings.h"

#include <QMap>

namespace zuconfiguration {

int ComBridgeLoader::ConvertBaudRate(long baudRate)
{
    // Some rates are replaced by a neighbouring one: 134 becomes 300, 1800 becomes 2400 and 76800
    // becomes 115200. A rate not listed, such as 460800, gives 9600.
    static const QMap<long, int> rates{{50, 110},       {75, 110},       {110, 110},       {134, 300},
                                       {150, 300},      {200, 300},      {300, 300},       {600, 600},
                                       {1200, 1200},    {1800, 2400},    {2400, 2400},     {4800, 4800},
                                       {9600, 9600},    {14400, 14400},  {19200, 19200},   {38400, 38400},
                                       {56000, 56000},  {57600, 57600},  {76800, 115200},  {115200, 115200},
                                       {128000, 128000}, {256000, 256000}};
    return rates.value(baudRate, 9600);
}

char ComBridgeLoader::ConvertParity(const QString &parity)
{
    static const QString letters = QStringLiteral("NOEMS");
    const QString letter = parity.trimmed().toUpper();
    // The length check comes first because contains also matches longer pieces such as "NO", and
    // an empty text, which has no first character. So " e " gives 'E' and "even" gives 'N'.
    return letter.size() == 1 && letters.contains(letter) ? letter.at(0).toLatin1() : 'N';
}

int ComBridgeLoader::ConvertDataBits(int dataBits)
{
    return dataBits >= 5 && dataBits <= 7 ? dataBits : 8;
}

int ComBridgeLoader::ConvertStopBits(double stopBits)
{
    // Both 1.5 and 2 have exact binary forms, so comparing with == is reliable; 1.5 is passed on
    // as 2, and 0 or 3 as 1.
    return stopBits == 1.5 || stopBits == 2 ? 2 : 1;
}

ComBridgeArguments ComBridgeLoader::Convert(const ComPortSettings &settings)
{
    ComBridgeArguments arguments;
    arguments.baudRate = ConvertBaudRate(settings.baudRate);
    arguments.parity = ConvertParity(settings.parity);
    arguments.dataBits = ConvertDataBits(settings.dataBits);
    arguments.stopBits = ConvertStopBits(settings.stopBits);
    return arguments;
}

} // namespace zuconfiguration
