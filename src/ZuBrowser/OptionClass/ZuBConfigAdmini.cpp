/*
 * Maps the configuration index onto one time-out field and a list of entries, which the XML loader
 * fills through this object.
 */
#include "ZuBConfigAdmini.h"

#include "ZuFieldObjXml.h"

ZuBConfigAdmini::ZuBConfigAdmini() = default;

ZuBConfigAdmini::~ZuBConfigAdmini() = default;

void ZuBConfigAdmini::LoopFields(FieldsLooper &looper) const
{
    // The result is not needed, as no other field follows.
    looper.Visit(QStringLiteral("OutTime"), m_outTime);
}

void ZuBConfigAdmini::LoopObjectArrays(ArrayLooper fn) const
{
    auto proxy = m_configs.proxy();
    fn(QStringLiteral("ConfigList"), proxy, ZuNewItemCreator<ZuBConfigItem>());
}

bool ZuBConfigAdmini::loadFromFile(const QString &path)
{
    return ZuFieldObjXml::loadFromXml(path, *this, QStringLiteral("Configs"));
}
