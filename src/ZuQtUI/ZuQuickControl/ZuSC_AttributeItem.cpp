/*
 * Holds one row's caption and value and tells QML when the program changes them. The text has two
 * ways in: setItemText compares, stores and signals, while qml_SetItemText only stores what came
 * from the field.
 */
#include "ZuSC_AttributeItem.h"

#include <QQmlEngine>

ZuSC_AttributeItem::ZuSC_AttributeItem(const QString &title, const QString &text, bool readOnly,
                                       bool encryption, long itemData, bool isCombox,
                                       const QStringList &comboxItems
#if !defined(ZU_UPDATER_BUILD)
                                       , bool needBtn, const QString &btnTitle, Callback callback,
                                       const QUuid &bindGuid
#endif
                                       )
    : m_title(title)
    , m_text(text)
    , m_readOnly(readOnly)
    , m_encryption(encryption)
    , m_itemData(itemData)
    , m_isCombox(isCombox)
    , m_comboxItems(comboxItems)
#if !defined(ZU_UPDATER_BUILD)
    , m_needBtn(needBtn)
    , m_btnTitle(btnTitle)
    , m_callback(std::move(callback))
    , m_bindGuid(bindGuid)
#endif
{
    // QML receives rows as plain objects; without this the engine could delete one that C++ still
    // holds.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

#if !defined(ZU_UPDATER_BUILD)
QString ZuSC_AttributeItem::qml_OnBtnClicked()
{
    // Calling an empty std::function throws, so a row without a callback is answered here.
    return m_callback ? m_callback() : QString();
}

void ZuSC_AttributeItem::setItemText(const QString &text)
{
    // Setting the same text again ends here, so the field is not refreshed for nothing.
    if (text == m_text)
        return;
    m_text = text;
    emit itemTextChanged();
}

void ZuSC_AttributeItem::setPlaceholderText(const QString &text)
{
    if (text == m_placeholderText)
        return;
    m_placeholderText = text;
    emit placeholderTextChanged();
}
#endif

ZuSC_AttributeItem::~ZuSC_AttributeItem() = default;

void ZuSC_AttributeItem::addComboxItem(const QString &item)
{
    m_comboxItems.append(item);
}

void ZuSC_AttributeItem::qml_SetItemText(const QString &itemText)
{
    m_text = itemText;
}
