#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>

class ZuXmlAttributeOrder;

// While ZuFieldObjXml saves a record, the items of the record's lists are written out one at a
// time: once an item's ToXml has returned, ZuFieldsObject::ToXml hands the item's element to the
// thread's current spool, which writes the element as ZuXmlWriter writes it at its depth and then
// empties it. The empty element keeps the item's place in the document, and ZuXmlWriter puts the
// spooled text there. So a long list never holds the elements of all its items at once, and the
// memory of one item's element serves the next item.
//
// An element that changes after it was spooled (gains attributes or children, or moves to another
// depth) cannot be written from its text: ZuXmlWriter then fails, and the record is written again
// without a spool. An item holding a node that the writer leaves to QDom is not spooled; neither is
// an element of another document.
//
// While an object lives it is its thread's current one; objects nest like ZuXmlAttributeOrder's.
class ZuXmlItemSpool
{
    Q_DISABLE_COPY(ZuXmlItemSpool)

public:
    // What was spooled for one element.
    struct Item
    {
        QDomElement element; // holds the node, so no other node takes its key while the spool lives
        int depth = 0;
        int begin = 0; // where its text lies in text()
        int size = 0;
    };

    // Spools elements of document at indent spaces per level, in the order of attributes noted in
    // order; what was noted for a spooled element is dropped from order.
    ZuXmlItemSpool(const QDomDocument &document, int indent, ZuXmlAttributeOrder &order);
    ~ZuXmlItemSpool();

    // The calling thread's current spool; null when there is none.
    static ZuXmlItemSpool *current();

    // Writes item out and empties it, unless it is of another document or holds a node that the
    // writer leaves to QDom (it is then left as it is).
    void spool(QDomElement &item);

    // What was spooled for element; null when it was not (or is now part of a spooled element).
    const Item *find(const QDomNode &element) const;
    const QByteArray &text() const { return m_text; }

private:
    // Forgets what was noted for element and the elements within it, and the items spooled within.
    void forgetWithin(const QDomElement &element);

    const QDomDocument m_document;
    const int m_indent;
    ZuXmlAttributeOrder &m_order;
    QHash<const void *, Item> m_items;
    QByteArray m_text;
    ZuXmlItemSpool *const m_previous;
};
