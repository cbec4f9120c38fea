#pragma once

#include "ZuFieldsObject.h"
#include "zudeployer_global.h"

#include <QList>

namespace zudeployer {

class ZuICommand;

// The start-up commands of a start-up mode, owned, in execution order; written and read as one
// "cmd" child element per command.
class ZUDEPLOYER_EXPORT StartupData : public ZuFieldsObject
{
public:
    StartupData();
    // Holds a clone of each of other's commands.
    StartupData(const StartupData &other);
    StartupData &operator=(const StartupData &other) = delete;
    ~StartupData() override;

    bool ToXml(QDomElement &element) const override;
    // Also reads every child element as a command of the kind it names; false (with a log line)
    // when a kind names no command class.
    bool FromXml(const QDomElement &element) override;

protected:
    QList<ZuICommand *> m_commands;
};

} // namespace zudeployer
