#pragma once

#include "zuconfiguration_global.h"
#include "ZuAPropertyIO.h"

namespace zuconfiguration {

// The IO the work clock runs every cycle: it always accepts a result and sends a request only
// when its flag "NeedRequest" is set (false by default). Its request script gets no arguments.
class ZUCONFIGURATION_EXPORT ZuClockReadPropertyIO : public ZuAPropertyIO
{
public:
    void LoopFields(FieldsLooper &looper) const override;

    bool IsClockIO() const override;
    bool IsNeedRequest() const override;
    bool IsAcceptResult() const override;
    IOKind GetIOKind() const override;

    void SetNeedRequest(bool needRequest) { m_needRequest = needRequest; }

private:
    bool m_needRequest = false;
};

} // namespace zuconfiguration
