#pragma once

#include "zuqtui_global.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

// One row of a ZuSC_AttributeTable: a caption and a value that QML edits as a text field, a
// password field or a drop-down list, optionally with a button that asks the program for a
// new value through the row's callback.
class ZUQTUI_EXPORT ZuSC_AttributeItem : public QObject
{
    Q_OBJECT
#if !defined(ZU_UPDATER_BUILD)
    Q_PROPERTY(QStringList comboxItems READ qml_ComboxItems NOTIFY comboxItemsChanged)
#endif

public:
    using Callback = std::function<QString()>;

    // The updater's build has no button: its rows end with comboxItems.
    ZuSC_AttributeItem(const QString &title, const QString &text, bool readOnly, bool encryption,
                       long itemData, bool isCombox, const QStringList &comboxItems
#if !defined(ZU_UPDATER_BUILD)
                       , bool needBtn, const QString &btnTitle, Callback callback, const QUuid &bindGuid
#endif
                       );
    ~ZuSC_AttributeItem() override;

    void addComboxItem(const QString &item);
    long getItemData() const { return m_itemData; }
#if !defined(ZU_UPDATER_BUILD)
    QString getItemText() const { return m_text; }
    QUuid getBindGuid() const { return m_bindGuid; }
#endif

    Q_INVOKABLE bool qml_IsReadOnly() const { return m_readOnly; }
    Q_INVOKABLE QString qml_GetItemText() const { return m_text; }
    Q_INVOKABLE void qml_SetItemText(const QString &itemText);
    Q_INVOKABLE QString qml_GetItemTitle() const { return m_title; }
    Q_INVOKABLE bool qml_IsEncryption() const { return m_encryption; }
    Q_INVOKABLE bool qml_IsCombox() const { return m_isCombox; }
    Q_INVOKABLE QStringList qml_ComboxItems() const { return m_comboxItems; }
#if !defined(ZU_UPDATER_BUILD)
    Q_INVOKABLE bool qml_IsNeedBtn() const { return m_needBtn; }
    Q_INVOKABLE QString qml_GetBtnTitle() const { return m_btnTitle; }
    // The callback's answer (empty without a callback); QML puts it into the field, whose
    // change then stores it.
    Q_INVOKABLE QString qml_OnBtnClicked();
    // What the field shows, greyed, while it is empty (a value that is stored but cannot be shown).
    Q_INVOKABLE QString qml_GetPlaceholderText() const { return m_placeholderText; }
    // The program's changes of the text and of the placeholder, shown by the field at once (what
    // QML stores through qml_SetItemText is not announced).
    void setItemText(const QString &text);
    void setPlaceholderText(const QString &text);

signals:
    void comboxItemsChanged();
    void itemTextChanged();
    void placeholderTextChanged();
#endif

private:
    QString m_title;
    QString m_text;
    bool m_readOnly;
    bool m_encryption;
    long m_itemData;
    bool m_isCombox;
    QStringList m_comboxItems;
#if !defined(ZU_UPDATER_BUILD)
    bool m_needBtn;
    QString m_btnTitle;
    Callback m_callback;
    QUuid m_bindGuid;
    QString m_placeholderText;
#endif
};
