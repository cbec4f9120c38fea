#pragma once

#include "zuqtui_global.h"

#include <memory>

class ZuFieldsObject;
class ZuIUiElementCreator;
class ZuUiItem;

// Builds a tree of user-interface items that mirrors a record: the record's item, then one item
// per field, then per sub-record member the member's item followed by that sub-record's own tree,
// then per list member a container followed by the tree of each element in order. What the items
// are, and how they hang together, is the element creator's business.
class ZUQTUI_EXPORT ZuUiCreator
{
public:
    // Takes the element creator over.
    explicit ZuUiCreator(ZuIUiElementCreator *creator);
    virtual ~ZuUiCreator();

    ZuUiCreator(const ZuUiCreator &) = delete;
    ZuUiCreator &operator=(const ZuUiCreator &) = delete;

    // The tree of object under parent; returns the object's item. Whatever the element creator or
    // the record throws passes through.
    ZuUiItem *CreateObject(const ZuFieldsObject &object, ZuUiItem *parent) const;

private:
    std::unique_ptr<ZuIUiElementCreator> m_creator;
};
