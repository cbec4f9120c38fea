#pragma once

#include "ZuASC_Object.h"
#include "ZuSC_OwnedList.h"

#include <QUuid>

class ZuSC_AttributeItem;

// Two-column grid of captions and values (kind "zusc_attributetable"). The program makes the
// rows, hands them over and reads the edited values back from them.
class ZUQTUI_EXPORT ZuSC_AttributeTable : public ZuASC_Object
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> attributeList READ qml_GetAttributeItems NOTIFY attributeListChanged)
    Q_PROPERTY(QString attributeTitle READ qml_GetAttributeTitle NOTIFY attributeTitleChanged)
    Q_PROPERTY(QString attributeValueTitle READ qml_GetAttributeValueTitle NOTIFY attributeValueTitleChanged)

public:
    ZuSC_AttributeTable();
    explicit ZuSC_AttributeTable(int key);
    ~ZuSC_AttributeTable() override;

    QString getControlKind() const override;
    ZuASC_Object *createNew(int key) const override;

    void setAttributeTitle(const QString &title);
    void setAttributeValueTitle(const QString &title);
    // Appends the row; the table owns it from now on.
    void addAttributeItems(ZuSC_AttributeItem *item);
    QList<ZuSC_AttributeItem *> getAttributeItems() const;
#if !defined(ZU_UPDATER_BUILD)
    ZuSC_AttributeItem *findItemByBindGuid(const QUuid &guid) const;
    // Takes every row out (deleted once control returns to the event loop) and tells QML.
    void clearAll();
#endif

    QString qml_GetAttributeTitle() const { return m_attributeTitle; }
    QString qml_GetAttributeValueTitle() const { return m_attributeValueTitle; }
    QList<QObject *> qml_GetAttributeItems() const;

signals:
    void attributeListChanged();
    void attributeTitleChanged();
    void attributeValueTitleChanged();

private:
    QString m_attributeTitle;
    QString m_attributeValueTitle;
    ZuSC_OwnedList<ZuSC_AttributeItem> m_items;
};
