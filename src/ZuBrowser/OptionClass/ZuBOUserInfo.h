#pragma once

#include "zubrowser_global.h"
#include "ZuBOUserInfoItem.h"
#include "ZuBRecordList.h"

#include <QObject>

// The rows of the user-information panel, in file order; owns them. XML: the list
// "UserInfoItemList".
class ZUBROWSER_EXPORT ZuBOUserInfo : public QObject, public ZuFieldsObject
{
    Q_OBJECT

public:
    ZuBOUserInfo();
    ~ZuBOUserInfo() override;

    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;

    int itemCount() const { return m_items.count(); }
    ZuBOUserInfoItem *itemAt(int index) const { return m_items.at(index); }
    ZuBOUserInfoItem *appendItem(ZuBOUserInfoItem *item) { return m_items.append(item); }
    void removeItemAt(int index) { m_items.removeAt(index); }
    int indexOfItem(const ZuBOUserInfoItem *item) const { return m_items.indexOf(item); }
    const QList<ZuBOUserInfoItem *> &items() const { return m_items.items(); }
    // A row at another index than exceptIndex has exactly this title.
    bool isItemTitleTaken(const QString &title, int exceptIndex) const;

private:
    ZuBRecordList<ZuBOUserInfoItem> m_items;
};
