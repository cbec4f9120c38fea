/*
 * Holds the state behind the favourites screen and passes the user's actions on as signals. The
 * screen reads title, address, size and folders through properties and calls the invokable
 * methods; each setter stores its value before emitting the notify signal, because bindings read
 * the getter again at that moment.
 */
#include "ZuBOFavoriteList.h"

#include <QQmlContext>
#include <QResizeEvent>

#include <mutex>

namespace {

void registerTypes()
{
    // Type registration is process-wide, so further views must not repeat it.
    static std::once_flag once;
    std::call_once(once, [] { qmlRegisterType<ZuBFavorites>("com.zusc", 1, 0, "ZuBFavorites"); });
}

} // namespace

QString ZuBOFavoriteList::newFolderTitle()
{
    return QStringLiteral("新建文件夹");
}

ZuBOFavoriteList::ZuBOFavoriteList()
{
    registerTypes();
    m_width = width();
    m_height = height();
    // Set before the source, because the screen's bindings look the name up while it loads.
    rootContext()->setContextProperty(QStringLiteral("ZuParentWidget"), this);
    setSource(QUrl(QStringLiteral("qrc:/ZuBrowser/Favorites.qml")));
}

ZuBOFavoriteList::~ZuBOFavoriteList()
{
    // The screen goes before the folders it shows.
    setSource(QUrl());
}

void ZuBOFavoriteList::setWebTitle(const QString &title)
{
    m_webTitle = title;
    emit titleChanged();
}

void ZuBOFavoriteList::setWebUrl(const QString &url)
{
    m_webUrl = url;
    emit urlChanged();
}

void ZuBOFavoriteList::setFavorites(const QList<ZuBFavorites *> &favorites)
{
    for (ZuBFavorites *folder : favorites) {
        if (folder)
            folder->setParent(this);
    }
    // The old folders are deleted only after favoriteChanged, when the screen has been told of the
    // new list. A folder that is in both lists is kept, and null entries are dropped.
    QList<ZuBFavorites *> old = m_favorites;
    m_favorites.clear();
    for (ZuBFavorites *folder : favorites) {
        if (folder)
            m_favorites.append(folder);
    }
    emit favoriteChanged();
    for (int i = old.size() - 1; i >= 0; --i) {
        if (!m_favorites.contains(old.at(i)))
            delete old.at(i);
    }
}

QQmlListProperty<ZuBFavorites> ZuBOFavoriteList::favoriteList()
{
    // The property works directly on m_favorites, without a copy.
    return QQmlListProperty<ZuBFavorites>(this, &m_favorites);
}

void ZuBOFavoriteList::okClick(const QString &title, const QString &url, int currRow)
{
    if (currRow < 0 || currRow >= m_favorites.size())
        return;
    m_webTitle = title;
    emit titleChanged();
    m_webUrl = url;
    emit urlChanged();
    // Title, address and row are all stored before okClicked, so its receiver can read the choice
    // from the view.
    m_currRow = currRow;
    emit okClicked();
}

void ZuBOFavoriteList::cancelClick()
{
    emit cancelClicked();
}

void ZuBOFavoriteList::createClick()
{
    m_favorites.append(new ZuBFavorites(newFolderTitle(), QUuid::createUuid(), this));
    emit favoriteChanged();
}

void ZuBOFavoriteList::rename(const QString &title, int index)
{
    // An unchanged title returns here too, which spares the screen a needless refresh.
    if (index < 0 || index >= m_favorites.size() || m_favorites.at(index)->title() == title)
        return;
    m_favorites.at(index)->setTitle(title);
    emit favoriteChanged();
}

void ZuBOFavoriteList::resizeEvent(QResizeEvent *event)
{
    m_width = event->size().width();
    m_height = event->size().height();
    emit sizeChanged();
    QQuickView::resizeEvent(event);
}
