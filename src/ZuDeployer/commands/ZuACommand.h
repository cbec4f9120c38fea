#pragma once

#include "CommandData.h"
#include "ZuICommand.h"
#include "zudeployer_global.h"

#include <functional>

namespace zudeployer {

// The base of every command: its record (key and kind), equality by kind and fields, no tips,
// and the attempt loop of Execute.
class ZUDEPLOYER_EXPORT ZuACommand : public ZuICommand, public CommandData
{
public:
    ZuACommand();
    ZuACommand(const ZuACommand &other);
    ~ZuACommand() override;

    ZuFieldsObject *ToFieldsObject() const override;
    bool IsNeedTip() const override;
    QString GetTipText() const override;
    bool IsEqual(const ZuICommand &other) const override;

    // key, then CommandKind.
    void LoopFields(FieldsLooper &looper) const override;

protected:
    // Hands out key and CommandKind; false when the looper asked to stop.
    bool VisitCommandFields(FieldsLooper &looper) const;

    // Runs attempt until it succeeds (true), or until user gives up after a failure (false).
    // failure is the text user hears after each failed attempt.
    static bool ExecuteAttempts(const ZuICommandUserExecute &user, const QString &failure,
                                const std::function<bool()> &attempt);
};

} // namespace zudeployer
