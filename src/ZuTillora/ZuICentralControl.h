#pragma once

#include "zutillora_global.h"

#include <QByteArray>
#include <QString>

namespace tillora {

// Sends a message to the central-control client logged in as the target user: the server hands
// the first and third texts (in that order), number and message to that client's callback and
// answers its answer (false when nobody of that name is connected).
class ZUTILLORA_EXPORT ZuICentralControl
{
public:
    ZuICentralControl();
    ZuICentralControl(const ZuICentralControl &other);
    ZuICentralControl &operator=(const ZuICentralControl &other);
    virtual ~ZuICentralControl();

    virtual bool sendMessageToCentralControl(const QString &first, const QString &target, const QString &third,
                                             long number, const QByteArray &message) const = 0;
};

} // namespace tillora
