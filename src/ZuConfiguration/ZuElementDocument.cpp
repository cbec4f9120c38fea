/*
 * Passes loading and storing of element documents on to ZuFieldObjXml and answers its result
 * unchanged; nothing is kept between calls.
 */
#include "ZuElementDocument.h"

#include "ZuFieldObjXml.h"

namespace zuconfiguration {

bool ZuElementDocument::Load(const QString &path, ZuFieldsObject &element)
{
    return ZuFieldObjXml::loadFromXml(path, element);
}

bool ZuElementDocument::Store(const QString &path, const ZuFieldsObject &element, const QString &rootName)
{
    return ZuFieldObjXml::saveToXml(path, element, rootName);
}

} // namespace zuconfiguration
