/*
 * Keeps the ordered drawers of the site column and tells QML about changes to that order through
 * drawerListChanged(). Drawers enter through insertDrawer() and leave through removeDrawer() or
 * clear(). Removing a single entry leaves the list itself as it is, so the news of it comes from
 * the drawers and not from here.
 */
#include "ZuSC_WebDrawerList.h"

#include "ZuSC_WebDrawerItem.h"

ZuSC_WebDrawerList::ZuSC_WebDrawerList()
    : ZuSC_WebDrawerList(-1)
{
}

ZuSC_WebDrawerList::ZuSC_WebDrawerList(int key)
    : ZuASC_Object(key)
{
}

ZuSC_WebDrawerList::~ZuSC_WebDrawerList() = default;

QString ZuSC_WebDrawerList::getControlKind() const
{
    return QStringLiteral("zusc_webdrawerlist");
}

ZuASC_Object *ZuSC_WebDrawerList::createNew(int key) const
{
    return new ZuSC_WebDrawerList(key);
}

ZuSC_WebDrawerItem *ZuSC_WebDrawerList::insertDrawer(int index, const QString &title, bool userAdd,
                                                     const QUuid &id)
{
    auto *drawer = m_drawers.insert(index, new ZuSC_WebDrawerItem);
    drawer->setDrawerTitle(title);
    drawer->setUserAdd(userAdd);
    drawer->setID(id);
    // Emitted after the setters because setUserAdd() raises no signal of its own; QML reading the
    // list now finds a finished drawer.
    emit drawerListChanged();
    return drawer;
}

void ZuSC_WebDrawerList::removeDrawer(ZuSC_WebDrawerItem *drawer)
{
    m_drawers.release(drawer);
    emit drawerListChanged();
}

void ZuSC_WebDrawerList::removeSubDrawer(ZuSC_WebDrawerSubItem *item)
{
    // The owner is not looked up first, so drawers without the entry emit subWebListChanged() too.
    for (ZuSC_WebDrawerItem *drawer : m_drawers.items())
        drawer->removeSubDrawer(item);
}

void ZuSC_WebDrawerList::clear()
{
    m_drawers.releaseAll();
    emit drawerListChanged();
}

ZuSC_WebDrawerItem *ZuSC_WebDrawerList::getDrawer(int index) const
{
    return m_drawers.at(index);
}

int ZuSC_WebDrawerList::getDrawerCount() const
{
    return m_drawers.count();
}

QList<QObject *> ZuSC_WebDrawerList::qml_GetDrawerItems() const
{
    return m_drawers.objects();
}
