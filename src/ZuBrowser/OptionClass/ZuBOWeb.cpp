/*
 * Keeps groups and sites together in one flat list and works out who belongs to whom by comparing
 * ids on each call, so no child lists have to be kept in step. Adding sets an item's ParentID
 * before appending it. Index lookups scan from the front, so the earliest match wins; they give -1
 * for no match, and an index holds only until the list changes.
 */
#include "ZuBOWeb.h"

ZuBOWeb::ZuBOWeb() = default;

ZuBOWeb::~ZuBOWeb() = default;

void ZuBOWeb::LoopFields(FieldsLooper &) const
{
}

void ZuBOWeb::LoopObjects(ObjectLooper) const
{
}

void ZuBOWeb::LoopObjectArrays(ArrayLooper fn) const
{
    auto proxy = m_items.proxy();
    fn(QStringLiteral("ItemList"), proxy, ZuNewItemCreator<ZuBOWebItem>());
}

QList<ZuBOWebItem *> ZuBOWeb::roots() const
{
    QList<ZuBOWebItem *> result;
    for (ZuBOWebItem *item : m_items.items()) {
        if (item->isRoot())
            result.append(item);
    }
    return result;
}

void ZuBOWeb::children(const QUuid &group, QList<ZuBOWebItem *> &out) const
{
    for (ZuBOWebItem *item : m_items.items()) {
        if (item->parentID() == group)
            out.append(item);
    }
}

ZuBOWebItem *ZuBOWeb::addRoot(ZuBOWebItem *item)
{
    if (item)
        item->setParentID(QUuid());
    return m_items.append(item);
}

ZuBOWebItem *ZuBOWeb::addChild(ZuBOWebItem *item, const QUuid &group)
{
    if (item)
        item->setParentID(group);
    return m_items.append(item);
}

// A null group matches the groups themselves, so the first root is returned.
int ZuBOWeb::indexOfFirstChild(const QUuid &group) const
{
    for (int i = 0; i < m_items.count(); ++i) {
        if (m_items.at(i)->parentID() == group)
            return i;
    }
    return -1;
}

int ZuBOWeb::indexOfId(const QUuid &id) const
{
    for (int i = 0; i < m_items.count(); ++i) {
        if (m_items.at(i)->id() == id)
            return i;
    }
    return -1;
}

bool ZuBOWeb::hasOtherLink(const QString &url, const QUuid &exceptId) const
{
    for (const ZuBOWebItem *item : m_items.items()) {
        if (!item->isRoot() && item->id() != exceptId && item->url() == url)
            return true;
    }
    return false;
}

int ZuBOWeb::indexOfOtherUserLink(const QString &url, const QUuid &exceptId) const
{
    for (int i = 0; i < m_items.count(); ++i) {
        const ZuBOWebItem *item = m_items.at(i);
        if (!item->isRoot() && item->id() != exceptId && item->url() == url && item->isUserCreat())
            return i;
    }
    return -1;
}

void ZuBOWeb::removeFolder(const QUuid &id)
{
    // Groups have a null ParentID, so without this test a null id would delete all of them.
    if (!id.isNull()) {
        // Runs backwards because removeAt shifts later items down; a forward loop would skip the
        // item after each one removed.
        for (int i = m_items.count() - 1; i >= 0; --i) {
            if (m_items.at(i)->parentID() == id)
                m_items.removeAt(i);
        }
    }
    // Looked up only now, as the removals above may have shifted the group. An unknown id gives
    // -1, which removeAt ignores.
    m_items.removeAt(indexOfId(id));
}

void ZuBOWeb::mergeRootFolders()
{
    for (int i = 0; i < m_items.count(); ++i) {
        const ZuBOWebItem *first = m_items.at(i);
        if (!first->isRoot())
            continue;
        // j advances only past items that stay. With titles A, B, A, A, deleting index 2 brings
        // the last A to index 2, where it is tested next.
        for (int j = i + 1; j < m_items.count();) {
            const ZuBOWebItem *later = m_items.at(j);
            if (!later->isRoot() || later->title() != first->title()) {
                ++j;
                continue;
            }
            // A null id would match the ParentID of the groups and turn them into sites.
            if (!later->id().isNull()) {
                for (ZuBOWebItem *item : m_items.items()) {
                    if (item->parentID() == later->id())
                        item->setParentID(first->id());
                }
            }
            m_items.removeAt(j);
        }
    }
}
