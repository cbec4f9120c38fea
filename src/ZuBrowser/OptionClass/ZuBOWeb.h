#pragma once

#include "zubrowser_global.h"
#include "ZuBOWebItem.h"
#include "ZuBRecordList.h"

#include <QList>
#include <QObject>

// The favourite-site tree, kept flat in file order: an item whose ParentID is null is a group
// (a root), an item whose ParentID is a group's Id is a site of that group. The tree owns its
// items. XML: the list "ItemList".
class ZUBROWSER_EXPORT ZuBOWeb : public QObject, public ZuFieldsObject
{
    Q_OBJECT

public:
    ZuBOWeb();
    ~ZuBOWeb() override;

    int itemCount() const { return m_items.count(); }
    ZuBOWebItem *itemAt(int index) const { return m_items.at(index); }
    int indexOfItem(const ZuBOWebItem *item) const { return m_items.indexOf(item); }
    void removeItemAt(int index) { m_items.removeAt(index); }
    const QList<ZuBOWebItem *> &items() const { return m_items.items(); }

    // The groups, in list order.
    QList<ZuBOWebItem *> roots() const;
    // Appends the items whose ParentID is group to out, in list order.
    void children(const QUuid &group, QList<ZuBOWebItem *> &out) const;
    // Appends item as a group (ParentID null); the tree takes ownership.
    ZuBOWebItem *addRoot(ZuBOWebItem *item);
    // Appends item under group; the tree takes ownership.
    ZuBOWebItem *addChild(ZuBOWebItem *item, const QUuid &group);
    int indexOfFirstChild(const QUuid &group) const;
    bool containsId(const QUuid &id) const { return indexOfId(id) >= 0; }
    int indexOfId(const QUuid &id) const;
    ZuBOWebItem *itemById(const QUuid &id) const { return m_items.at(indexOfId(id)); }
    // Some site (non-null ParentID) other than exceptId has exactly this Url.
    bool hasOtherLink(const QString &url, const QUuid &exceptId) const;
    // The first such site that the user made, or -1.
    int indexOfOtherUserLink(const QString &url, const QUuid &exceptId) const;
    // Deletes the sites of group id, then the item id itself. A null id names no group, so only
    // an item without identity goes.
    void removeFolder(const QUuid &id);
    // Folds every later group into the first group of the same title: its sites move over and
    // the later group is deleted.
    void mergeRootFolders();

public slots:
    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjects(ObjectLooper fn) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;

private:
    ZuBRecordList<ZuBOWebItem> m_items;
};
