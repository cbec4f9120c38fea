#pragma once

#include "zudeployer_global.h"

#include <QPair>
#include <QString>

namespace zudeployer {

// Values that a command's UserDefine takes from outside.
class ZUDEPLOYER_EXPORT ZuICommandUserDefine
{
public:
    ZuICommandUserDefine() = default;
    ZuICommandUserDefine(const ZuICommandUserDefine &) = default;
    ZuICommandUserDefine &operator=(const ZuICommandUserDefine &) = default;
    virtual ~ZuICommandUserDefine() = default;

    // (execute once, command line) for a text command.
    virtual QPair<bool, QString> GetTextCommand() const = 0;
    // The file name of a file command.
    virtual QString GetTargetFile() const = 0;
};

} // namespace zudeployer
