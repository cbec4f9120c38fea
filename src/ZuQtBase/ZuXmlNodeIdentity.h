#pragma once

#include <QDomNode>

// What identifies a DOM node: QDom's handles of one node share the node's one private object,
// which QDomNode holds in its protected member impl (reached here through a pointer to that
// member, which a class derived from QDomNode may form). Null for a null node.
struct ZuXmlNodeIdentity : QDomNode
{
    static const void *of(const QDomNode &node) { return node.*(&ZuXmlNodeIdentity::impl); }
};
