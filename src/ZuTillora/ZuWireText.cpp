/*
 * Converts single values between Qt types and the standard types that Ice messages carry, without
 * keeping any state.
 */
#include "ZuWireText.h"

#include <algorithm>
#include <limits>

namespace tillora {

std::string ZuWireText::toWire(const QString &text)
{
    return text.toStdString();
}

QString ZuWireText::fromWire(const std::string &text)
{
    return QString::fromStdString(text);
}

std::string ZuWireText::uuidToWire(const QUuid &key)
{
    return key.toString().toStdString();
}

QUuid ZuWireText::uuidFromWire(const std::string &text)
{
    return QUuid(QString::fromStdString(text));
}

std::string ZuWireText::dateToWire(const QDateTime &time)
{
    // The text-date form has whole seconds only, so milliseconds are lost on a round trip.
    return time.toString(Qt::TextDate).toStdString();
}

QDateTime ZuWireText::dateFromWire(const std::string &text)
{
    return QDateTime::fromString(QString::fromStdString(text), Qt::TextDate);
}

std::vector<Ice::Byte> ZuWireText::bytesToWire(const QByteArray &bytes)
{
    return std::vector<Ice::Byte>(bytes.begin(), bytes.end());
}

QByteArray ZuWireText::bytesFromWire(const std::vector<Ice::Byte> &bytes)
{
    // The explicit length keeps zero bytes inside the data; without it the copy would end at the
    // first one.
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size()));
}

Ice::Int ZuWireText::clampToInt(qint64 number)
{
    // Clamped as 64-bit numbers before the cast narrows them: 3000000000 gives 2147483647, and
    // -3000000000 gives -2147483648.
    return static_cast<Ice::Int>(std::clamp<qint64>(number, std::numeric_limits<Ice::Int>::min(),
                                                    std::numeric_limits<Ice::Int>::max()));
}

} // namespace tillora
