/*
 * Builds a property notification and shows its three members to a looper under fixed field names.
 */
#include "SlotParam.h"

namespace zuconfiguration {

SlotParam::SlotParam(const QString &property, bool isOnSeted, bool isOnChanged)
    : property(property)
    , isOnSeted(isOnSeted)
    , isOnChanged(isOnChanged)
{
}

void SlotParam::LoopFields(FieldsLooper &looper) const
{
    // The chain stops at the first Visit that returns false, leaving later fields unvisited.
    looper.Visit(QStringLiteral("Property"), property) && looper.Visit(QStringLiteral("IsOnSeted"), isOnSeted)
        && looper.Visit(QStringLiteral("IsOnChanged"), isOnChanged);
}

} // namespace zuconfiguration
