/*
 * Joins the update interface to its stored record: the object is its own fields object, and the
 * concrete mode supplies the kind written.
 */
#include "ZuAUpdate.h"

#include "ZuKindXml.h"

namespace zudeployer {

ZuAUpdate::ZuAUpdate() = default;

ZuAUpdate::ZuAUpdate(const ZuAUpdate &other) = default;

ZuAUpdate::~ZuAUpdate() = default;

ZuFieldsObject *ZuAUpdate::ToFieldsObject() const
{
    return const_cast<ZuAUpdate *>(this);
}

void ZuAUpdate::LoopFields(FieldsLooper &looper) const
{
    ZuVisitKindField(looper, QStringLiteral("updateKind"), GetUpdateKind());
}

} // namespace zudeployer
