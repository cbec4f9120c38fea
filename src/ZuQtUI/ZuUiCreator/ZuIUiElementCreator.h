#pragma once

#include "ZuField.h"

class ZuFieldsObject;
class ZuFieldsObjectArrayProxy;
class ZuUiItem;

// What a host supplies to ZuUiCreator: how each part of a record becomes an item, and where it is
// placed under its parent item.
class ZuIUiElementCreator
{
public:
    virtual ~ZuIUiElementCreator() = default;

    // The container of a list member.
    virtual ZuUiItem *CreateArrayItem(ZuFieldsObjectArrayProxy &list, ZuUiItem *parent) = 0;
    // The item of one field (its result is not used).
    virtual ZuUiItem *CreateFieldItem(ZuFieldPtr &field, ZuUiItem *parent) = 0;
    // The item of a record.
    virtual ZuUiItem *CreateObjectItem(const ZuFieldsObject &object, ZuUiItem *parent) = 0;
    // The item under which a sub-record member's tree goes (subObject is null when the member is
    // not set); null puts the tree directly under parent.
    virtual ZuUiItem *CreateSubObjectItem(ZuFieldsObject *subObject, ZuUiItem *parent) = 0;
};
