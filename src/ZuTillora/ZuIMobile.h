#pragma once

#include "zutillora_global.h"

#include <QByteArray>
#include <QString>

namespace tillora {

// Sends a message to the mobile client logged in as the target user: the server hands number and
// message to that client's callback and answers its answer (false when nobody of that name is
// connected).
class ZUTILLORA_EXPORT ZuIMobile
{
public:
    ZuIMobile();
    ZuIMobile(const ZuIMobile &other);
    ZuIMobile &operator=(const ZuIMobile &other);
    virtual ~ZuIMobile();

    virtual bool sendMessageToMobile(const QString &target, long number, const QByteArray &message) const = 0;
};

} // namespace tillora
