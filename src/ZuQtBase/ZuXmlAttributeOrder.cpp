#include "ZuXmlAttributeOrder.h"

namespace {

thread_local ZuXmlAttributeOrder *t_current = nullptr;

// What identifies a node: QDom's handles of one node share the node's one private object, which
// QDomNode holds in its protected member impl (reached here through a pointer to that member,
// which a class derived from QDomNode may form).
struct NodeIdentity : QDomNode
{
    static const void *of(const QDomNode &node) { return node.*(&NodeIdentity::impl); }
};

} // namespace

ZuXmlAttributeOrder::ZuXmlAttributeOrder()
    : m_previous(t_current)
{
    t_current = this;
}

ZuXmlAttributeOrder::~ZuXmlAttributeOrder()
{
    t_current = m_previous;
}

ZuXmlAttributeOrder *ZuXmlAttributeOrder::current()
{
    return t_current;
}

void ZuXmlAttributeOrder::note(const QDomElement &element, const QStringList &names)
{
    if (element.isNull() || names.isEmpty())
        return;
    Entry &entry = m_entries[NodeIdentity::of(element)];
    if (entry.element.isNull()) {
        entry.element = element;
        entry.names = names;
        entry.names.removeDuplicates(); // a name set twice is one attribute
        return;
    }
    for (const QString &name : names) {
        if (!entry.names.contains(name))
            entry.names.append(name);
    }
}

const QStringList *ZuXmlAttributeOrder::of(const QDomNode &element) const
{
    const auto it = m_entries.constFind(NodeIdentity::of(element));
    return it == m_entries.constEnd() ? nullptr : &it->names;
}
