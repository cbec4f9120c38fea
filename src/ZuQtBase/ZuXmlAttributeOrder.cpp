#include "ZuXmlAttributeOrder.h"

namespace {

thread_local ZuXmlAttributeOrder *t_current = nullptr;

// Whether a name may come twice: false only when none does. A record names a few dozen fields at
// most: comparing them pairwise costs less than the hash that QStringList::removeDuplicates builds
// for every element.
bool mayHaveDuplicates(const QStringList &names)
{
    constexpr int PairwiseUpTo = 32;
    if (names.size() > PairwiseUpTo)
        return true; // let removeDuplicates look
    for (int i = 1; i < names.size(); ++i) {
        for (int j = 0; j < i; ++j) {
            if (names.at(i) == names.at(j))
                return true;
        }
    }
    return false;
}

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
        if (mayHaveDuplicates(names))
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
