/*
 * Adds a property list and an accept script to an IO. FunctionFor generates the declarations of
 * the request and accept functions, and BuildSlotArguments the arguments of a slot call, all from
 * the names of RelativePropertyNames, so their order follows the stored list. A reply goes through
 * AcceptResultPackage, which runs the accept script. The property list shares the mutex of the
 * slots.
 */
#include "ZuAPropertyIO.h"

#include "ZuFieldsValueArrayProxy.h"
#include "ZuIPackage.h"
#include "ZuIProgramControl.h"
#include "ZuWorkSite/ZuIDevice.h"
#include "tool/FunctionDeclaration.h"
#include "tool/ZuScript.h"

namespace zuconfiguration {

bool ZuAPropertyIO::LoopPropertyIOFields(FieldsLooper &looper) const
{
    return LoopIOFields(looper) && looper.Visit(QStringLiteral("AcceptScript"), m_acceptScript);
}

void ZuAPropertyIO::LoopFields(FieldsLooper &looper) const
{
    LoopPropertyIOFields(looper);
}

void ZuAPropertyIO::LoopObjectArrays(ArrayLooper fn) const
{
    // A looper that stopped at the slots is not offered the properties.
    if (!LoopSlotArray(fn))
        return;
    // Goes over m_propertys itself without locking; FromXml and ToXml of the base class hold the
    // list mutex around this loop.
    auto propertys = ZuMakeValueArrayProxy(m_propertys, QStringLiteral("Id"));
    fn(QStringLiteral("Propertys"), propertys, propertys.Creator());
}

QStringList ZuAPropertyIO::RelativePropertyNames() const
{
    const ZuIdentify deviceId = GetDevice() ? GetDevice()->GetIdentify() : ZuIdentify();
    QStringList names;
    // With device A.B, property A.B.C becomes C, while X.Y lies outside the device and keeps its
    // full name.
    for (const ZuIdentify &property : GetPropertys())
        names.append(deviceId.Contains(property) ? property.CutParent(deviceId).ToString() : property.ToString());
    return names;
}

QString ZuAPropertyIO::FunctionFor(const QString &returnType, const QString &suffix, bool isOut, bool isIn) const
{
    const ZuIdentify deviceId = GetDevice() ? GetDevice()->GetIdentify() : ZuIdentify();
    // Only the last part of the device identifier goes into the name: device A.B with property
    // A.B.C gives the request function B_BuildPackage with the parameters Package and C.
    FunctionDeclaration declaration(returnType, deviceId.Last().ToString() + suffix);
    declaration.AddParameter(QStringLiteral("Package"), isOut, isIn);
    for (const QString &name : RelativePropertyNames())
        declaration.AddParameter(name, isOut, isIn);
    return declaration.DeclarationText();
}

QString ZuAPropertyIO::CreateRequestFunction()
{
    // The request function has its parameters marked as out, the accept function as in.
    return FunctionFor(QStringLiteral("void"), QStringLiteral("_BuildPackage"), true, false);
}

QString ZuAPropertyIO::CreateAcceptFunction()
{
    return FunctionFor(QStringLiteral("bool"), QStringLiteral("_AnalysePackage"), false, true);
}

bool ZuAPropertyIO::AcceptResultPackage(const ZuIPackage &package, bool checkOnly)
{
    ZuIDevice *device = GetDevice();
    // The flag is turned round: checkOnly true hands the script false, so a mere check sets no
    // values.
    ZuScript script(device ? device->GetWorkSite() : nullptr, device, !checkOnly, false);
    return script.Run(m_acceptScript, package.ToByteArray()).toBool();
}

QList<ZuIdentify> ZuAPropertyIO::GetPropertys() const
{
    ZuMutexLocker locker(ListMutex());
    return m_propertys;
}

void ZuAPropertyIO::SetPropertys(const QList<ZuIdentify> &propertys)
{
    ZuMutexLocker locker(ListMutex());
    m_propertys = propertys;
}

QString ZuAPropertyIO::BuildSlotArguments()
{
    const QSharedPointer<ZuIProgramControl> control = getProgramControl();
    // Without a program control the step count is 0.
    return SlotArgumentsText(RelativePropertyNames(), control ? control->StepCount() : 0);
}

} // namespace zuconfiguration
