#pragma once

#include "zubrowser_global.h"

#include <QList>
#include <QString>

class ZuBFavorites;
class ZuBOWeb;

// Stores what the favourites window confirmed into the favourite-site tree. Each folder of the
// window is found among the tree's groups by its identity (a folder the tree lacks becomes a new
// group the user made; a user-made group takes the folder's title). The page goes into the
// chosen folder as a new site the user made, and another site the user made with the same
// address (in any group) is removed, so the page moves. Groups of equal title are merged once,
// at the end.
class ZUBROWSER_EXPORT ZuBFavoriteStore
{
public:
    static void store(ZuBOWeb &web, const QList<ZuBFavorites *> &folders, int chosen, const QString &title,
                      const QString &url);
};
