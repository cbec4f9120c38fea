/*
 * Offers a sheet's two attributes and its item list to loopers, and searches the items in list
 * order. Derived sheets reuse visitSheetFields and setSheetFields for the shared part.
 */
#include "ZuBOSheet.h"

ZuBOSheet::ZuBOSheet() = default;

ZuBOSheet::ZuBOSheet(const QString &imagePath, const QString &title)
    : m_imagePath(imagePath)
    , m_title(title)
{
}

ZuBOSheet::~ZuBOSheet() = default;

bool ZuBOSheet::visitSheetFields(FieldsLooper &looper) const
{
    return looper.Visit(QStringLiteral("ImagePath"), m_imagePath) && looper.Visit(QStringLiteral("Title"), m_title);
}

void ZuBOSheet::setSheetFields(const QString &imagePath, const QString &title)
{
    m_imagePath = imagePath;
    m_title = title;
}

void ZuBOSheet::LoopFields(FieldsLooper &looper) const
{
    visitSheetFields(looper);
}

void ZuBOSheet::LoopObjectArrays(ArrayLooper fn) const
{
    auto proxy = m_items.proxy();
    fn(QStringLiteral("ItemList"), proxy, ZuNewItemCreator<ZuBOSheetItem>());
}

ZuBOSheetItem *ZuBOSheet::itemByKeyGuid(const QUuid &key) const
{
    // Without this test an item whose own KeyGuid was read as null would be found by a null key.
    if (key.isNull())
        return nullptr;
    for (ZuBOSheetItem *item : m_items.items()) {
        if (item->keyGuid() == key)
            return item;
    }
    return nullptr;
}

bool ZuBOSheet::isItemTitleTaken(const QString &title, int exceptIndex) const
{
    for (int i = 0; i < m_items.count(); ++i) {
        // Skipping exceptIndex lets an edited item keep its title; an index outside the list, such
        // as -1, compares them all.
        if (i != exceptIndex && m_items.at(i)->title() == title)
            return true;
    }
    return false;
}
