/*
 * Keeps the rows of the grid in an owned list and gives them to QML as plain QObject pointers.
 * Both adding and clearing rows emit attributeListChanged, which makes a bound view read the list
 * again through qml_GetAttributeItems.
 */
#include "ZuSC_AttributeTable.h"

#include "ZuSC_SetAndNotify.h"

#include "ZuSC_AttributeItem.h"

ZuSC_AttributeTable::ZuSC_AttributeTable()
    : ZuSC_AttributeTable(-1)
{
}

ZuSC_AttributeTable::ZuSC_AttributeTable(int key)
    : ZuASC_Object(key)
{
}

ZuSC_AttributeTable::~ZuSC_AttributeTable() = default;

QString ZuSC_AttributeTable::getControlKind() const
{
    return QStringLiteral("zusc_attributetable");
}

// The new table has only the key in common with the request: titles and rows start empty and are
// not copied from this one.
ZuASC_Object *ZuSC_AttributeTable::createNew(int key) const
{
    return new ZuSC_AttributeTable(key);
}

void ZuSC_AttributeTable::setAttributeTitle(const QString &title)
{
    ZuSC_SetAndNotify(this, m_attributeTitle, title, &ZuSC_AttributeTable::attributeTitleChanged);
}

void ZuSC_AttributeTable::setAttributeValueTitle(const QString &title)
{
    ZuSC_SetAndNotify(this, m_attributeValueTitle, title, &ZuSC_AttributeTable::attributeValueTitleChanged);
}

void ZuSC_AttributeTable::addAttributeItems(ZuSC_AttributeItem *item)
{
    // The row is in the list before the signal, so a view that reads at once already sees it.
    m_items.append(item);
    emit attributeListChanged();
}

QList<ZuSC_AttributeItem *> ZuSC_AttributeTable::getAttributeItems() const
{
    return m_items.items();
}

#if !defined(ZU_UPDATER_BUILD)
ZuSC_AttributeItem *ZuSC_AttributeTable::findItemByBindGuid(const QUuid &guid) const
{
    // The first match wins. Rows made with a null guid all compare equal, so searching for a null
    // guid gives the first of them.
    for (ZuSC_AttributeItem *item : m_items.items()) {
        if (item->getBindGuid() == guid)
            return item;
    }
    return nullptr;
}

void ZuSC_AttributeTable::clearAll()
{
    // The rows QML shows must not outlive their objects, so the change is told even when no
    // row is added afterwards.
    m_items.releaseAll();
    emit attributeListChanged();
}
#endif

QList<QObject *> ZuSC_AttributeTable::qml_GetAttributeItems() const
{
    return m_items.objects();
}
