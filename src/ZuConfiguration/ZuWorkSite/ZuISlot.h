#pragma once

#include "zuconfiguration_global.h"
#include "ZuConfigurationKinds.h"
#include "ZuFieldsObject.h"

#include <QString>

namespace zuconfiguration {

class ZuIIO;
struct SlotParam;

// A script of an IO that runs when a property it watches is set or changed.
class ZUCONFIGURATION_EXPORT ZuISlot : public ZuFieldsObject
{
public:
    // The declaration line of the slot's script function, as an editor shows it.
    virtual QString CreateFunction() = 0;
    // True when the notification triggers this slot.
    virtual bool Check(const SlotParam &param) const = 0;
    virtual void Execute() const = 0;
    virtual SlotKind GetSlotKind() const = 0;

    // The IO the slot belongs to (not owned).
    virtual void setIO(const ZuIIO *io) = 0;
};

} // namespace zuconfiguration
