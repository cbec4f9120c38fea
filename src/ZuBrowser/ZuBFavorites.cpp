/*
 * Holds a folder's title and identity; setting an equal title returns early, so listeners are not
 * notified for nothing.
 */
#include "ZuBFavorites.h"

ZuBFavorites::ZuBFavorites(QObject *parent)
    : QObject(parent)
{
}

ZuBFavorites::ZuBFavorites(const QString &title, const QUuid &id, QObject *parent)
    : QObject(parent)
    , m_title(title)
    , m_id(id)
{
}

ZuBFavorites::~ZuBFavorites() = default;

void ZuBFavorites::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}
