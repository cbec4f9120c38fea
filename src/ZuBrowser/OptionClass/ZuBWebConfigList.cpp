/*
 * Fills a list of entries by offering it to the XML loader as one named object array with a
 * creator for new items; it has no plain fields.
 */
#include "ZuBWebConfigList.h"

#include "ZuFieldObjXml.h"

ZuBWebConfigList::ZuBWebConfigList() = default;

ZuBWebConfigList::~ZuBWebConfigList() = default;

void ZuBWebConfigList::LoopFields(FieldsLooper &) const
{
}

void ZuBWebConfigList::LoopObjectArrays(ArrayLooper fn) const
{
    auto proxy = m_configs.proxy();
    fn(QStringLiteral("ConfigList"), proxy, ZuNewItemCreator<ZuBWebConfig>());
}

bool ZuBWebConfigList::loadFromFile(const QString &path)
{
    return ZuFieldObjXml::loadFromXml(path, *this, QStringLiteral("Configs"));
}
