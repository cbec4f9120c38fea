/*
 * Walks a record depth first and has the element creator make an item for each part, passing each
 * new item down as the parent of what lies beneath it. The record's own fields come first, then
 * its sub-records, then its lists; the last two recurse through CreateObject.
 */
#include "ZuUiCreator.h"

#include "ZuFieldsObject.h"
#include "ZuIUiElementCreator.h"

ZuUiCreator::ZuUiCreator(ZuIUiElementCreator *creator)
    : m_creator(creator)
{
}

ZuUiCreator::~ZuUiCreator() = default;

ZuUiItem *ZuUiCreator::CreateObject(const ZuFieldsObject &object, ZuUiItem *parent) const
{
    ZuUiItem *item = m_creator->CreateObjectItem(object, parent);

    FieldsLooperF fields([&](ZuFieldPtr &field) {
        m_creator->CreateFieldItem(field, item);
        return true;
    });
    object.LoopFields(fields);

    object.LoopObjects([&](const QString &, ZuFieldsObjectProxy &member, ZuFieldsObjectCreator) {
        ZuFieldsObject *sub = member.Get();
        ZuUiItem *place = m_creator->CreateSubObjectItem(sub, item);
        // An unset member still had its item requested above; only the recursion is skipped.
        if (sub)
            CreateObject(*sub, place ? place : item);
        return true;
    });

    object.LoopObjectArrays([&](const QString &, ZuFieldsObjectArrayProxy &list, ZuFieldsObjectCreator) {
        ZuUiItem *container = m_creator->CreateArrayItem(list, item);
        for (int i = 0; i < list.Count(); ++i) {
            if (const ZuFieldsObject *element = list.At(i))
                CreateObject(*element, container);
        }
        return true;
    });
    return item;
}
