#pragma once

#include "zuconfiguration_global.h"
#include "ZuFieldsObject.h"

#include <QString>

namespace zuconfiguration {

// One property notification ("this property was set / changed"), and at the same time one trigger
// entry of a slot (the property it watches and on which notifications it runs).
struct ZUCONFIGURATION_EXPORT SlotParam : public ZuFieldsObject
{
    SlotParam() = default;
    SlotParam(const QString &property, bool isOnSeted, bool isOnChanged);

    void LoopFields(FieldsLooper &looper) const override;

    QString property;
    bool isOnSeted = false;
    bool isOnChanged = false;
};

} // namespace zuconfiguration
