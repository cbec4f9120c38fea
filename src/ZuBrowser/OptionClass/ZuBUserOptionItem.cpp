#include "ZuBUserOptionItem.h"

#include <QUrl>

ZuBUserOptionItem::ZuBUserOptionItem() = default;

ZuBUserOptionItem::ZuBUserOptionItem(const QString &title, const QString &url, int visits)
    : m_title(title)
    , m_url(url)
    , m_visits(visits)
{
}

ZuBUserOptionItem::ZuBUserOptionItem(const ZuBUserOptionItem &other)
    : QObject()
    , ZuFieldsObject(other)
    , m_title(other.m_title)
    , m_url(other.m_url)
    , m_visits(other.m_visits)
{
}

ZuBUserOptionItem::~ZuBUserOptionItem() = default;

void ZuBUserOptionItem::LoopFields(FieldsLooper &looper) const
{
    looper.Visit(QStringLiteral("Title"), m_title) && looper.Visit(QStringLiteral("Url"), m_url)
        && looper.Visit(QStringLiteral("Visits"), m_visits);
}

QString ZuBUserOptionItem::iconUrl() const
{
    return QUrl(m_url).host(QUrl::FullyDecoded);
}

void ZuBUserOptionItem::countVisit()
{
    if (m_visits < 0)
        m_visits = 0;
    if (m_visits < MaxVisits)
        ++m_visits;
}
