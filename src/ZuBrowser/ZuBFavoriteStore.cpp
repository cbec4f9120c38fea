/*
 * Walks the window's folders in order, matches or creates a group for each, and adds the page
 * under the chosen one. Groups are updated even when the chosen index fits no folder; then no page
 * is added.
 */
#include "ZuBFavoriteStore.h"
#include "ZuBFavorites.h"
#include "ZuBOWeb.h"

namespace {

ZuBOWebItem *groupById(const ZuBOWeb &web, const QUuid &id)
{
    // A folder without an identity matches no group and so gets a new one below, with a fresh id.
    if (id.isNull())
        return nullptr;
    const QList<ZuBOWebItem *> groups = web.roots();
    for (ZuBOWebItem *group : groups) {
        if (group->id() == id)
            return group;
    }
    return nullptr;
}

} // namespace

void ZuBFavoriteStore::store(ZuBOWeb &web, const QList<ZuBFavorites *> &folders, int chosen, const QString &title,
                             const QString &url)
{
    for (int i = 0; i < folders.size(); ++i) {
        const ZuBFavorites *folder = folders.at(i);
        if (!folder)
            continue;
        ZuBOWebItem *group = groupById(web, folder->id());
        if (group) {
            if (group->isUserCreat())
                group->setTitle(folder->title());
        } else {
            group = web.addRoot(new ZuBOWebItem(folder->title(),
                                                folder->id().isNull() ? QUuid::createUuid() : folder->id()));
        }
        if (i != chosen)
            continue;
        const ZuBOWebItem *site = web.addChild(new ZuBOWebItem(title, url, group->id()), group->id());
        // The new site's own id is passed so that the search passes over it and finds only an
        // older link.
        const int moved = web.indexOfOtherUserLink(url, site->id());
        if (moved >= 0)
            web.removeItemAt(moved);
    }
    web.mergeRootFolders();
}
