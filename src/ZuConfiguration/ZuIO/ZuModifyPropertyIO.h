#pragma once

#include "zuconfiguration_global.h"
#include "ZuAPropertyIO.h"

namespace zuconfiguration {

// The IO a slot script calls to change values on the device: it always sends a request, built
// with the call's values, and reads a reply only when its flag "AcceptResult" is set (false by
// default).
class ZUCONFIGURATION_EXPORT ZuModifyPropertyIO : public ZuAPropertyIO
{
public:
    void LoopFields(FieldsLooper &looper) const override;

    bool IsClockIO() const override;
    bool IsNeedRequest() const override;
    bool IsAcceptResult() const override;
    IOKind GetIOKind() const override;
    // The request script with the call's values handed in: they win over the properties' values.
    QSharedPointer<ZuIPackage> CreateRequestPackage(const IOArguments &arguments) override;

    void SetAcceptResult(bool acceptResult) { m_acceptResult = acceptResult; }

private:
    bool m_acceptResult = false;
};

} // namespace zuconfiguration
