#pragma once

#include "zuconfiguration_global.h"
#include "ZuConfigurationKinds.h"
#include "ZuFieldsObject.h"

#include <QSharedPointer>

namespace zuconfiguration {

class ZuIChannel;
class ZuIPackage;

// One unit of work a channel's thread runs on its line.
class ZUCONFIGURATION_EXPORT ZuITask : public ZuFieldsObject
{
public:
    // The index of the channel queue the task goes to; level 0 is served first.
    enum PriorityLevel : int {
        HighPriority = 0,
        NormalPriority = 1
    };

    virtual PriorityLevel GetPriorityLevel() const = 0;
    // Runs the task on the channel; answers the package read, or null.
    virtual QSharedPointer<ZuIPackage> Execute(ZuIChannel &channel) = 0;
    virtual TaskKind GetTaskKind() const = 0;
};

} // namespace zuconfiguration
