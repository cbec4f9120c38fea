/*
 * Gives program controls an empty field loop and an empty identifier.
 */
#include "ZuAProgramControl.h"

namespace zuconfiguration {

void ZuAProgramControl::LoopFields(FieldsLooper &) const
{
}

ZuIdentify ZuAProgramControl::GetIdentify() const
{
    return ZuIdentify();
}

} // namespace zuconfiguration
