#pragma once

#include "zubrowser_global.h"
#include "ZuFieldsObject.h"

#include <QObject>

// One row of the user-information panel. Attributes: ItemTitle, ItemValue, BindVarName.
class ZUBROWSER_EXPORT ZuBOUserInfoItem : public QObject, public ZuFieldsObject
{
    Q_OBJECT

public:
    ZuBOUserInfoItem();
    ZuBOUserInfoItem(const QString &title, const QString &value, const QString &bindVarName);
    ~ZuBOUserInfoItem() override;

    void LoopFields(FieldsLooper &looper) const override;

    QString itemTitle() const { return m_itemTitle; }
    // Shown when BindVarName names no existing variable.
    QString itemValue() const { return m_itemValue; }
    QString bindVarName() const { return m_bindVarName; }
    void setAll(const QString &title, const QString &value, const QString &bindVarName);

private:
    QString m_itemTitle;
    QString m_itemValue;
    QString m_bindVarName;
};
