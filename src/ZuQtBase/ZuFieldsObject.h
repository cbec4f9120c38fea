#pragma once

#include "zuqtbase_global.h"
#include "FieldsLooper.h"
#include "ZuFieldsObjectArrayProxy.h"
#include "ZuFieldsObjectProxy.h"

#include <QDomElement>
#include <QList>
#include <QString>

#include <functional>

class QSqlQuery;
class QtSoapStruct;

// Base of every persisted record. A record names its fields in LoopFields, its single sub-records
// in LoopObjects and its lists of sub-records in LoopObjectArrays; this class maps that
// declaration to an XML element, SQL bound values and query columns, and a SOAP structure.
//
// XML: one attribute per field; one child element per sub-record, named by its key; one child
// element per list, named by its key (written also when empty), holding one "<key>Child" element
// per item.
class ZUQTBASE_EXPORT ZuFieldsObject
{
public:
    using ObjectLooper =
        std::function<bool(const QString &key, ZuFieldsObjectProxy &member, ZuFieldsObjectCreator creator)>;
    using ArrayLooper =
        std::function<bool(const QString &key, ZuFieldsObjectArrayProxy &list, ZuFieldsObjectCreator creator)>;

    ZuFieldsObject() = default;
    ZuFieldsObject(const ZuFieldsObject &) = default;
    ZuFieldsObject &operator=(const ZuFieldsObject &) = default;
    virtual ~ZuFieldsObject() = 0;

    // Hands one field per persisted member to the looper, in the record's order, and stops as
    // soon as OnField returns false.
    virtual void LoopFields(FieldsLooper &looper) const = 0;
    // The key column used when updating the record in a database; empty by default.
    virtual QString GetKey() const;
    // Calls fn(key, member proxy, creator) per sub-record; stops when fn returns false.
    virtual void LoopObjects(ObjectLooper fn) const;
    // Calls fn(key, list proxy, item creator) per list of sub-records; stops when fn returns false.
    virtual void LoopObjectArrays(ArrayLooper fn) const;

    virtual void ToQtSoapStruct(QtSoapStruct &target, const QString &prefix) const;
    virtual void FromQtSoapStruct(const QtSoapStruct &source);
    virtual void FromQSqlQuery(const QSqlQuery &query);
    // Adds every field's value as a bound text, in field order; floating numbers keep every
    // digit (ZuField::ToSqlString).
    virtual void BindToQuery(QSqlQuery &query) const;
    virtual bool FromXml(const QDomElement &element);
    virtual bool ToXml(QDomElement &element) const;

    int FieldSize() const;
    QList<QString> GetFieldNameList() const;
    // The field names joined with "," (no spaces).
    QString FormatFieldNameList() const;
    // The fields, bound to this record's members, in LoopFields order.
    QList<ZuFieldPtr> Fields() const;
    // This record's fields whose values differ from other's; fields are paired by position.
    QList<ZuFieldPtr> DiffrentFields(const ZuFieldsObject &other) const;
    // Copies into this record every field value in which after differs from before.
    void UpdateFields(const ZuFieldsObject &before, const ZuFieldsObject &after);

protected:
    // Calls fn for every field, in LoopFields order. The field lives only during the call.
    void forEachField(const std::function<void(FieldsLooper::Field &)> &fn) const;
};
