/*
 * Holds one choice's value and title and shows both to a looper.
 */
#include "ZuBOComboxItem.h"

ZuBOComboxItem::ZuBOComboxItem() = default;

ZuBOComboxItem::ZuBOComboxItem(const QString &value, const QString &title)
    : m_value(value)
    , m_title(title)
{
}

ZuBOComboxItem::~ZuBOComboxItem() = default;

void ZuBOComboxItem::LoopFields(FieldsLooper &looper) const
{
    // A looper that stops at Value never sees Title.
    looper.Visit(QStringLiteral("Value"), m_value) && looper.Visit(QStringLiteral("Title"), m_title);
}
