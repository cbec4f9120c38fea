#pragma once

#include "zuqtbase_global.h"

#include <QDomElement>
#include <QHash>
#include <QStringList>

// The order in which records set the attributes of the elements of one document, so that the
// document can be written with each element's attributes in that order (ZuXmlWriter). QDom keeps
// an element's attributes in a hash and writes them in the hash's order, which changes from
// process to process with the hash seed.
//
// While an object lives it is its thread's current one: ZuFieldsObject::ToXml notes there the
// names of the fields it writes into an element, in the order the record declares them. Objects
// nest: the one made last is current until it goes.
class ZUQTBASE_EXPORT ZuXmlAttributeOrder
{
    Q_DISABLE_COPY(ZuXmlAttributeOrder)

public:
    ZuXmlAttributeOrder();
    ~ZuXmlAttributeOrder();

    // The calling thread's current object; null when there is none.
    static ZuXmlAttributeOrder *current();

    // Adds names to the order of element's attributes, after the names noted for it before (a name
    // noted before keeps its place).
    void note(const QDomElement &element, const QStringList &names);
    // The names noted for element, in order; null when none were.
    const QStringList *of(const QDomNode &element) const;

private:
    struct Entry
    {
        QDomElement element; // holds the node, so no other node takes its key while this object lives
        QStringList names;
    };

    QHash<const void *, Entry> m_entries;
    ZuXmlAttributeOrder *const m_previous;
};
