/*
 * Matches notifications against a slot's list of watched properties and builds the declaration of
 * its script function from the same list.
 */
#include "ZuASlot.h"

#include "ZuFieldObjXml.h"
#include "tool/FunctionDeclaration.h"

namespace zuconfiguration {

void ZuASlot::LoopFields(FieldsLooper &looper) const
{
    looper.VisitValue(QStringLiteral("SlotKind"), long(GetSlotKind())) && looper.Visit(QStringLiteral("Script"), m_script);
}

void ZuASlot::LoopObjectArrays(ArrayLooper fn) const
{
    auto params = ZuMakeArrayProxy(m_params);
    fn(QStringLiteral("Params"), params, ZuNewOwnedItemCreator<SlotParam>());
}

bool ZuASlot::Check(const SlotParam &param) const
{
    for (const SlotParam &entry : m_params) {
        // One matching entry is enough. An entry watching only for changes ignores a notification
        // that has just isOnSeted set, and identifiers must be equal in full.
        if (entry.property == param.property
            && ((entry.isOnChanged && param.isOnChanged) || (entry.isOnSeted && param.isOnSeted)))
            return true;
    }
    return false;
}

QString ZuASlot::CreateFunctionFor(const ZuIdentify &id)
{
    FunctionDeclaration declaration(QStringLiteral("void"), id.Last().ToString() + QStringLiteral("_Slot"));
    declaration.AddParameter(BuildIOArguments(), true, false);
    for (const SlotParam &entry : qAsConst(m_params)) {
        const ZuIdentify watched(entry.property);
        // With id ".COM1" the property ".COM1.Temp" is named "Temp", while ".COM10.Temp" keeps its
        // full name. Contains has to decide this, because the plain prefix test in CutParent would
        // accept both.
        declaration.AddParameter(id.Contains(watched) ? watched.CutParent(id).ToString() : entry.property, false,
                                 true);
    }
    return declaration.DeclarationText();
}

bool ZuASlot::loadFromFile(const QString &path)
{
    return ZuFieldObjXml::loadFromXml(path, *this);
}

bool ZuASlot::storeToFile(const QString &path) const
{
    return ZuFieldObjXml::saveToXml(path, *this, QStringLiteral("Slote"));
}

} // namespace zuconfiguration
