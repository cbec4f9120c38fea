/*
 * Carries a record's values to and from SQL queries and XML, and compares or merges records,
 * without knowing the concrete members. All of it rests on the record's own LoopFields,
 * LoopObjects and LoopObjectArrays, which report fields, nested records and lists to a callback.
 * The order of those reports matters: comparison, merging and SQL binding pair fields by position.
 * ToXml and FromXml call themselves for nested records, so a whole tree is written or read from
 * its root element.
 */
#include "ZuFieldsObject.h"
#include "ZuXmlAttributeOrder.h"

#include <QDomDocument>
#include <QHash>
#include <QSqlQuery>
#include <QVariant>

ZuFieldsObjectProxy::~ZuFieldsObjectProxy() = default;
ZuFieldsObjectArrayProxy::~ZuFieldsObjectArrayProxy() = default;

ZuFieldsObject::~ZuFieldsObject() = default;

QString ZuFieldsObject::GetKey() const
{
    return QString();
}

// Reports nothing, so for a record that keeps this default ToXml and FromXml find no nested
// records.
void ZuFieldsObject::LoopObjects(ObjectLooper) const
{
}

void ZuFieldsObject::LoopObjectArrays(ArrayLooper) const
{
}

// The field passed to fn is good only during that call; code that needs fields afterwards takes
// them from Fields().
void ZuFieldsObject::forEachField(const std::function<void(FieldsLooper::Field &)> &fn) const
{
    // The fields are only used here: none is copied for keeping.
    auto looper = ZuMakeInPlaceLooper([&fn](FieldsLooper::Field &field) {
        fn(field);
        return true;
    });
    LoopFields(looper);
}

int ZuFieldsObject::FieldSize() const
{
    int count = 0;
    forEachField([&count](FieldsLooper::Field &) { ++count; });
    return count;
}

QList<QString> ZuFieldsObject::GetFieldNameList() const
{
    QList<QString> names;
    forEachField([&names](FieldsLooper::Field &field) { names.append(field.GetName()); });
    return names;
}

QString ZuFieldsObject::FormatFieldNameList() const
{
    QString text;
    forEachField([&text](FieldsLooper::Field &field) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += field.GetName();
    });
    return text;
}

// The handles point at this record's members: they must not outlive it, and writing through one
// changes the record although this method is const.
QList<ZuFieldPtr> ZuFieldsObject::Fields() const
{
    // Kept fields: each is a copy bound to the member.
    QList<ZuFieldPtr> fields;
    FieldsLooperF looper([&fields](ZuFieldPtr &field) {
        fields.append(field);
        return true;
    });
    LoopFields(looper);
    return fields;
}

// Fields are paired by position, not by name, and those beyond the shorter list are ignored. The
// result holds this record's handles, so they give its values and not those of other. Typed
// floating fields less than 0.00001 apart count as equal: 1.0 and 1.000005 give no difference.
QList<ZuFieldPtr> ZuFieldsObject::DiffrentFields(const ZuFieldsObject &other) const
{
    const QList<ZuFieldPtr> mine = Fields();
    const QList<ZuFieldPtr> theirs = other.Fields();
    QList<ZuFieldPtr> result;
    for (int i = 0; i < mine.size() && i < theirs.size(); ++i) {
        if (!mine.at(i)->IsEqual(*theirs.at(i)))
            result.append(mine.at(i));
    }
    return result;
}

// Carries over only what changed between before and after, and keeps this record's other values.
// With a=1, b=5 here, a=1, b=2 before and a=3, b=2 after, the result is a=3, b=5. The three
// records must report their fields in the same order.
void ZuFieldsObject::UpdateFields(const ZuFieldsObject &before, const ZuFieldsObject &after)
{
    const QList<ZuFieldPtr> mine = Fields();
    const QList<ZuFieldPtr> old = before.Fields();
    const QList<ZuFieldPtr> changed = after.Fields();
    for (int i = 0; i < mine.size() && i < old.size() && i < changed.size(); ++i) {
        if (!old.at(i)->IsEqual(*changed.at(i)))
            mine.at(i)->CopyValue(*changed.at(i));
    }
}

// Values are appended in field order, which is the order of the columns and placeholders in
// ZuSqlStatementText::Insert. Anything bound to the query earlier takes the placeholders before
// them.
void ZuFieldsObject::BindToQuery(QSqlQuery &query) const
{
    forEachField([&query](FieldsLooper::Field &field) {
        query.addBindValue(QVariant(field.ToSqlString()), QSql::In);
    });
}

// Columns are found by field name, so their order in the select does not matter. The query must
// already stand on a row. A null or missing column arrives as empty text and still overwrites the
// member, an integer with 0 for example.
void ZuFieldsObject::FromQSqlQuery(const QSqlQuery &query)
{
    forEachField([&query](FieldsLooper::Field &field) {
        field.FromString(query.value(field.GetName()).toString());
    });
}

bool ZuFieldsObject::ToXml(QDomElement &element) const
{
    // The order of the fields is noted for the writer of the document, when there is one.
    ZuXmlAttributeOrder *const order = ZuXmlAttributeOrder::current();
    QStringList names;
    if (order)
        names.reserve(16);
    forEachField([&element, order, &names](FieldsLooper::Field &field) {
        element.setAttribute(field.GetName(), field.ToString());
        if (order)
            names.append(field.GetName());
    });
    // QDom does not keep the order in which attributes were set, so the names are handed over
    // separately.
    if (order)
        order->note(element, names);

    QDomDocument document = element.ownerDocument();
    LoopObjects([&](const QString &key, ZuFieldsObjectProxy &member, ZuFieldsObjectCreator) {
        // An absent member writes no element, and FromXml then never calls Set for it.
        if (const ZuFieldsObject *record = member.Get()) {
            QDomElement child = document.createElement(key);
            element.appendChild(child);
            record->ToXml(child);
        }
        return true;
    });

    LoopObjectArrays([&](const QString &key, ZuFieldsObjectArrayProxy &list, ZuFieldsObjectCreator) {
        // The list element is written even when the list is empty. FromXml pairs lists that share
        // a key by position, so leaving out an empty one would shift the items of the next list
        // into it.
        QDomElement listElement = document.createElement(key);
        element.appendChild(listElement);
        const QString itemName = key + QStringLiteral("Child");
        for (int i = 0; i < list.Count(); ++i) {
            if (const ZuFieldsObject *record = list.At(i)) {
                QDomElement item = document.createElement(itemName);
                listElement.appendChild(item);
                record->ToXml(item);
            }
        }
        return true;
    });
    return true;
}

// Overwrites every reported field: a missing attribute is read as empty text, so the old value
// does not survive.
bool ZuFieldsObject::FromXml(const QDomElement &element)
{
    forEachField([&element](FieldsLooper::Field &field) {
        field.FromString(element.attribute(field.GetName(), QString()));
    });

    LoopObjects([&](const QString &key, ZuFieldsObjectProxy &member, ZuFieldsObjectCreator creator) {
        for (QDomElement child = element.firstChildElement(key); !child.isNull();
             child = child.nextSiblingElement(key)) {
            // The creator is given the element itself, so it can choose the class to make from its
            // content; a null result skips the element.
            const ZuFieldsObjectProxyPtr created = creator(child);
            if (!created)
                continue;
            // The new record is filled before Set, so the member is handed a complete one.
            if (ZuFieldsObject *record = created->Get())
                record->FromXml(child);
            member.Set(*created);
        }
        return true;
    });

    // A record that reports one key for several lists writes one element per list, in that order;
    // the k-th report of such a key reads the k-th element of that name. A key reported once reads
    // every element of its name.
    QHash<QString, int> reports;
    // This first pass only counts, because whether a key is shared must be known before its first
    // list is read.
    LoopObjectArrays([&reports](const QString &key, ZuFieldsObjectArrayProxy &, ZuFieldsObjectCreator) {
        ++reports[key];
        return true;
    });
    QHash<QString, int> seen;

    // Only elements count as items: comments and processing instructions inside a list are
    // skipped rather than read as empty records.
    LoopObjectArrays([&](const QString &key, ZuFieldsObjectArrayProxy &list, ZuFieldsObjectCreator creator) {
        const bool paired = reports.value(key) > 1;
        // For a key reported twice, wanted is 0 at the first report and 1 at the second. It is
        // compared with index, which counts only elements of that name, so other elements in
        // between do not disturb the pairing.
        const int wanted = seen[key]++;
        int index = 0;
        for (QDomElement listElement = element.firstChildElement(key); !listElement.isNull();
             listElement = listElement.nextSiblingElement(key), ++index) {
            if (paired && index != wanted)
                continue;
            // Items are taken whatever their tag name; the "Child" name that ToXml writes is not
            // checked.
            for (QDomElement item = listElement.firstChildElement(); !item.isNull();
                 item = item.nextSiblingElement()) {
                const ZuFieldsObjectProxyPtr created = creator(item);
                if (!created)
                    continue;
                if (ZuFieldsObject *record = created->Get()) {
                    record->FromXml(item);
                    // The list is not emptied here beforehand: items are appended to what the
                    // record already reports.
                    list.Append(*created);
                }
            }
        }
        return true;
    });
    return true;
}
