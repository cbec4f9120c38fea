#pragma once

#include "zudeployer_global.h"

#include <QString>

namespace zudeployer {

// Asked after every failed attempt of a command. It has no virtual destructor (its one slot is
// OnExecuteFailed), so it is never deleted through this interface.
class ZUDEPLOYER_EXPORT ZuICommandUserExecute
{
public:
    ZuICommandUserExecute() = default;
    ZuICommandUserExecute(const ZuICommandUserExecute &) = default;
    ZuICommandUserExecute &operator=(const ZuICommandUserExecute &) = default;

    // Receives the failure text of one attempt; true gives the command up, false tries again.
    virtual bool OnExecuteFailed(const QString &failure) const = 0;

protected:
    ~ZuICommandUserExecute() = default;
};

} // namespace zudeployer
