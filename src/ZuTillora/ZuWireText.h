#pragma once

#include "zutillora_global.h"

#include <Ice/Config.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <string>
#include <vector>

namespace tillora {

// The forms in which the farm's values cross the wire: texts as UTF-8, keys as braced GUID text,
// times in Qt's text-date form (an invalid time as ""), numbers as the wire's 32- or 64-bit
// integers, bytes one for one.
class ZUTILLORA_EXPORT ZuWireText
{
public:
    ZuWireText() = delete;

    static std::string toWire(const QString &text);
    static QString fromWire(const std::string &text);

    static std::string uuidToWire(const QUuid &key);
    // Text that is no GUID gives the null GUID.
    static QUuid uuidFromWire(const std::string &text);

    static std::string dateToWire(const QDateTime &time);
    // Text that does not parse gives an invalid time.
    static QDateTime dateFromWire(const std::string &text);

    static std::vector<Ice::Byte> bytesToWire(const QByteArray &bytes);
    static QByteArray bytesFromWire(const std::vector<Ice::Byte> &bytes);

    // A number for a 32-bit field of the wire, held to that range (the largest or smallest
    // 32-bit number when it does not fit).
    static Ice::Int clampToInt(qint64 number);
};

} // namespace tillora
