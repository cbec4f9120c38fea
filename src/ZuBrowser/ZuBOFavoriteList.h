#pragma once

#include "zubrowser_global.h"
#include "ZuBFavorites.h"

#include <QList>
#include <QQmlListProperty>
#include <QQuickView>

// The favourites window's content ("qrc:/ZuBrowser/Favorites.qml", reaching this view as the
// context property "ZuParentWidget"): the page's title and address, the folders to choose from,
// and buttons to make and rename folders. The view owns its folders. OK is offered only while a
// folder row is selected; okClick with a row outside the list does nothing.
class ZUBROWSER_EXPORT ZuBOFavoriteList : public QQuickView
{
    Q_OBJECT
    Q_PROPERTY(int ZU_Width READ zuWidth NOTIFY sizeChanged)
    Q_PROPERTY(int ZU_Height READ zuHeight NOTIFY sizeChanged)
    Q_PROPERTY(QString webTitle READ webTitle NOTIFY titleChanged)
    Q_PROPERTY(QString webUrl READ webUrl NOTIFY urlChanged)
    Q_PROPERTY(QQmlListProperty<ZuBFavorites> favoriteList READ favoriteList NOTIFY favoriteChanged)

public:
    static QString newFolderTitle();

    ZuBOFavoriteList();
    ~ZuBOFavoriteList() override;

    int zuWidth() const { return m_width; }
    int zuHeight() const { return m_height; }
    QString webTitle() const { return m_webTitle; }
    QString webUrl() const { return m_webUrl; }
    int currRow() const { return m_currRow; }

    void setWebTitle(const QString &title);
    void setWebUrl(const QString &url);
    // Takes the folders over (the view becomes their parent) and deletes the ones it held.
    void setFavorites(const QList<ZuBFavorites *> &favorites);
    int favoriteCount() const { return m_favorites.size(); }
    ZuBFavorites *favoriteAt(int index) const { return m_favorites.value(index); }
    QQmlListProperty<ZuBFavorites> favoriteList();

    Q_INVOKABLE void okClick(const QString &title, const QString &url, int currRow);
    Q_INVOKABLE void cancelClick();
    Q_INVOKABLE void createClick();
    Q_INVOKABLE void rename(const QString &title, int index);

signals:
    void sizeChanged();
    void currRowChanged();
    void titleChanged();
    void urlChanged();
    void favoriteChanged();
    void cancelClicked();
    void okClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_width = 0;
    int m_height = 0;
    QString m_webTitle;
    QString m_webUrl;
    QList<ZuBFavorites *> m_favorites;
    int m_currRow = -1;
};
