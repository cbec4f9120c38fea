#pragma once

#include "zuconfiguration_global.h"
#include "ZuITask.h"
#include "ZuIdentify.h"

namespace zuconfiguration {

// A task for one IO at one priority level. Its document ("Task") holds the kind, "IOId" and
// "PriorityLevel".
class ZUCONFIGURATION_EXPORT ZuATask : public ZuITask
{
public:
    ZuATask() = default;
    ZuATask(const ZuIdentify &ioId, PriorityLevel level);

    void LoopFields(FieldsLooper &looper) const override;
    PriorityLevel GetPriorityLevel() const override;

    virtual ZuIdentify GetIdentify() const;
    const ZuIdentify &GetIOId() const { return m_ioId; }
    void SetIOId(const ZuIdentify &id) { m_ioId = id; }

    bool LoadFromFile(const QString &path);
    bool storeToFile(const QString &path) const;

private:
    ZuIdentify m_ioId;
    long m_priorityLevel = HighPriority;
};

} // namespace zuconfiguration
