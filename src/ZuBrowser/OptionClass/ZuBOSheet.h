#pragma once

#include "zubrowser_global.h"
#include "ZuBOSheetItem.h"
#include "ZuBRecordList.h"

#include <QObject>

// A form sheet: a picture, a name and the items that are the rows of the form panel, in order;
// owns its items. Attributes: ImagePath, Title; list "ItemList".
class ZUBROWSER_EXPORT ZuBOSheet : public QObject, public ZuFieldsObject
{
    Q_OBJECT

public:
    ZuBOSheet();
    ZuBOSheet(const QString &imagePath, const QString &title);
    ~ZuBOSheet() override;

    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;

    QString imagePath() const { return m_imagePath; }
    QString title() const { return m_title; }

    int itemCount() const { return m_items.count(); }
    ZuBOSheetItem *itemAt(int index) const { return m_items.at(index); }
    ZuBOSheetItem *appendItem(ZuBOSheetItem *item) { return m_items.append(item); }
    void removeItemAt(int index) { m_items.removeAt(index); }
    int indexOfItem(const ZuBOSheetItem *item) const { return m_items.indexOf(item); }
    const QList<ZuBOSheetItem *> &items() const { return m_items.items(); }
    // The item with that KeyGuid; null for a null key or when none has it.
    ZuBOSheetItem *itemByKeyGuid(const QUuid &key) const;
    // An item at another index than exceptIndex has exactly this title.
    bool isItemTitleTaken(const QString &title, int exceptIndex) const;

protected:
    // Offers the two fields of the sheet; false when the looper asked to stop.
    bool visitSheetFields(FieldsLooper &looper) const;
    void setSheetFields(const QString &imagePath, const QString &title);

private:
    QString m_imagePath;
    QString m_title;
    ZuBRecordList<ZuBOSheetItem> m_items;
};
