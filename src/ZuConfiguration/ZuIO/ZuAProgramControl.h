#pragma once

#include "zuconfiguration_global.h"
#include "ZuIProgramControl.h"

namespace zuconfiguration {

// A program control has no fields, lists or document; its identifier is empty.
class ZUCONFIGURATION_EXPORT ZuAProgramControl : public ZuIProgramControl
{
public:
    void LoopFields(FieldsLooper &looper) const override;
    ZuIdentify GetIdentify() const override;
};

} // namespace zuconfiguration
