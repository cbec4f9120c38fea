/*
 * Turns a byte count into short text by choosing the unit from the exact count; 1536 gives
 * "1.50KB".
 */
#include "FormatSize.h"

namespace file_browser {

QString FormatSize(qint64 bytes)
{
    constexpr qint64 kilo = 1024;
    constexpr qint64 mega = kilo * 1024;
    constexpr qint64 giga = mega * 1024;
    if (bytes < kilo)
        return QString::number(bytes) + QStringLiteral("B");
    // Rounding comes after the unit is chosen, so 1048575 shows as "1024.00KB".
    if (bytes < mega)
        return QString::number(double(bytes) / kilo, 'f', 2) + QStringLiteral("KB");
    if (bytes < giga)
        return QString::number(double(bytes) / mega, 'f', 2) + QStringLiteral("M");
    return QString::number(double(bytes) / giga, 'f', 2) + QStringLiteral("G");
}

} // namespace file_browser
