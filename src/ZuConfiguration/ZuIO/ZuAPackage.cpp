/*
 * Keeps the identifier of a package's IO as text, converting it on each get and set, and hands the
 * fields to ZuFieldObjXml for loading and storing.
 */
#include "ZuAPackage.h"

#include "ZuFieldObjXml.h"

namespace zuconfiguration {

void ZuAPackage::LoopFields(FieldsLooper &looper) const
{
    // The kind is passed as a computed value, so loading cannot change it; IOID is visited only if
    // the looper goes on.
    looper.VisitValue(QStringLiteral("PackageKind"), int(GetPackageKind()))
        && looper.Visit(QStringLiteral("IOID"), m_ioId);
}

ZuIdentify ZuAPackage::GetIOId() const
{
    return ZuIdentify(m_ioId);
}

void ZuAPackage::SetIOId(const ZuIdentify &id)
{
    m_ioId = id.ToString();
}

bool ZuAPackage::loadFromFile(const QString &path)
{
    return ZuFieldObjXml::loadFromXml(path, *this);
}

bool ZuAPackage::storeToFile(const QString &path) const
{
    return ZuFieldObjXml::saveToXml(path, *this, QStringLiteral("Package"));
}

} // namespace zuconfiguration
