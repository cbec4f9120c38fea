#pragma once

#include "FieldsLooper.h"
#include "ZuFieldOwnValueT.h"
#include "ZuFieldsObject.h"
#include "ZuLog.h"
#include "ZuSingletonFactory.h"

#include <QDomDocument>
#include <QDomElement>
#include <QJsonObject>
#include <QList>

// What every record of the deployer shares in its field loop and its XML: the kind field, which
// is written from the object's own kind and read back into nothing, and the creation of an object
// by the kind attribute of an element.
namespace zudeployer {

// Hands the looper a field named name holding value on its own: reading into it changes nothing
// of the record.
inline bool ZuVisitKindField(FieldsLooper &looper, const QString &name, long value)
{
    ZuFieldPtr field(new ZuFieldOwnValueT<QJsonObject, QString, long>(name, value));
    return looper.OnField(field);
}

// The kind number in element's attribute, read as a field reads a number (missing or no number
// gives 0).
inline long ZuReadKindAttribute(const QDomElement &element, const QString &attribute)
{
    long kind = 0;
    ZuFieldTraits<long>::FromString(element.attribute(attribute), kind);
    return kind;
}

// A new object of the kind that element's attribute names, made by the family's process-wide
// factory and filled from element; the caller owns it. Null, with a log line, when no class has
// that kind or the object's children cannot be read.
template <typename Kind, typename Interface>
Interface *ZuCreateFromElement(const QDomElement &element, const QString &attribute,
                               void (*registerFunction)(ZuFactory<Kind, Interface> &))
{
    const long number = ZuReadKindAttribute(element, attribute);
    Interface *object = ZuSingletonFactory<Kind, Interface>::Instance(registerFunction).Create(Kind(number));
    if (!object) {
        ZU_LOG(zulog::KindError, "<%s> names the unknown %s %ld", qUtf8Printable(element.tagName()),
               qUtf8Printable(attribute), number);
        return nullptr;
    }
    if (!object->ToFieldsObject()->FromXml(element)) {
        delete object;
        return nullptr;
    }
    return object;
}

// Reads every child element of parent (whatever its tag; other nodes are skipped) as an object
// of the kind it names, appending it to items; false at the first that cannot be made.
template <typename Kind, typename Interface>
bool ZuReadChildElements(const QDomElement &parent, const QString &attribute,
                         void (*registerFunction)(ZuFactory<Kind, Interface> &), QList<Interface *> &items)
{
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        Interface *object = ZuCreateFromElement<Kind, Interface>(child, attribute, registerFunction);
        if (!object)
            return false;
        items.append(object);
    }
    return true;
}

// Appends a child element named tag to parent and lets record write itself into it.
inline QDomElement ZuAppendRecordElement(QDomElement &parent, const QString &tag, const ZuFieldsObject &record)
{
    QDomElement child = parent.ownerDocument().createElement(tag);
    parent.appendChild(child);
    record.ToXml(child);
    return child;
}

// Appends one child element named tag per item, in order.
template <typename T>
void ZuAppendRecordElements(QDomElement &parent, const QString &tag, const QList<T *> &items)
{
    for (const T *item : items)
        ZuAppendRecordElement(parent, tag, *item->ToFieldsObject());
}

} // namespace zudeployer
