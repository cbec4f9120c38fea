#include "ZuXmlItemSpool.h"
#include "ZuXmlAttributeOrder.h"
#include "ZuXmlNodeIdentity.h"
#include "ZuXmlWriter.h"

#include <QDomNamedNodeMap>
#include <QStringList>

namespace {

thread_local ZuXmlItemSpool *t_current = nullptr;

// Removes element's children and attributes, those named in names first (the fields of its
// record, found by name); the element itself stays where it is.
void empty(QDomElement &element, const QStringList *names)
{
    for (QDomNode child = element.lastChild(); !child.isNull(); child = element.lastChild())
        element.removeChild(child);
    if (names) {
        for (const QString &name : *names)
            element.removeAttribute(name);
    }
    const QDomNamedNodeMap attributes = element.attributes();
    while (attributes.count() > 0)
        element.removeAttributeNode(attributes.item(0).toAttr());
}

} // namespace

ZuXmlItemSpool::ZuXmlItemSpool(const QDomDocument &document, int indent, ZuXmlAttributeOrder &order)
    : m_document(document)
    , m_indent(indent)
    , m_order(order)
    , m_previous(t_current)
{
    t_current = this;
}

ZuXmlItemSpool::~ZuXmlItemSpool()
{
    t_current = m_previous;
}

ZuXmlItemSpool *ZuXmlItemSpool::current()
{
    return t_current;
}

void ZuXmlItemSpool::spool(QDomElement &item)
{
    // The depth of the element's place, and whether that place is in this document.
    int depth = 0;
    QDomNode node = item.parentNode();
    for (; !node.isNull() && !node.isDocument(); node = node.parentNode())
        ++depth;
    if (node.isNull() || ZuXmlNodeIdentity::of(node) != ZuXmlNodeIdentity::of(m_document))
        return;

    const int begin = m_text.size();
    if (!ZuXmlWriter::writeElement(m_text, item, depth, m_indent, &m_order, this)) {
        m_text.truncate(begin);
        return;
    }
    empty(item, m_order.of(item));
    forgetWithin(item);
    Item &spooled = m_items[ZuXmlNodeIdentity::of(item)];
    spooled.element = item;
    spooled.depth = depth;
    spooled.begin = begin;
    spooled.size = m_text.size() - begin;
}

const ZuXmlItemSpool::Item *ZuXmlItemSpool::find(const QDomNode &element) const
{
    if (m_items.isEmpty())
        return nullptr;
    const auto it = m_items.constFind(ZuXmlNodeIdentity::of(element));
    return it == m_items.constEnd() ? nullptr : &*it;
}

void ZuXmlItemSpool::forgetWithin(const QDomElement &element)
{
    m_order.forget(element);
    if (!m_items.isEmpty())
        m_items.remove(ZuXmlNodeIdentity::of(element)); // its text is now part of the outer element's
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        forgetWithin(child);
}
