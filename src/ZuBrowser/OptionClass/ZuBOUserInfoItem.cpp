/*
 * Keeps a row's title, fallback value and variable name as plain text, and offers them to loopers
 * in that order.
 */
#include "ZuBOUserInfoItem.h"

ZuBOUserInfoItem::ZuBOUserInfoItem() = default;

ZuBOUserInfoItem::ZuBOUserInfoItem(const QString &title, const QString &value, const QString &bindVarName)
    : m_itemTitle(title)
    , m_itemValue(value)
    , m_bindVarName(bindVarName)
{
}

ZuBOUserInfoItem::~ZuBOUserInfoItem() = default;

void ZuBOUserInfoItem::LoopFields(FieldsLooper &looper) const
{
    // A false from the looper ends the chain, so later attributes are not offered.
    looper.Visit(QStringLiteral("ItemTitle"), m_itemTitle) && looper.Visit(QStringLiteral("ItemValue"), m_itemValue)
        && looper.Visit(QStringLiteral("BindVarName"), m_bindVarName);
}

void ZuBOUserInfoItem::setAll(const QString &title, const QString &value, const QString &bindVarName)
{
    // All three are replaced without checks; unique titles are the caller's concern.
    m_itemTitle = title;
    m_itemValue = value;
    m_bindVarName = bindVarName;
}
