// Tree nodes: visible rows, searches, badge counts, selection marks and what becomes of removed
// children, on a plain row type and on the QML rows.
#include "ZuDeclarativeView.h"
#include "ZuQuickFileItem.h"
#include "ZuQuickTreeFileModel.h"
#include "ZuTreeItem.h"
#include "support/ZuQuickTestMain.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

namespace {

// A plain row: a name, a key and badge counts, no QObject.
class PlainRow
{
public:
    // Shared by all rows of the process, so a test sets it to 0 right before the removal it wants
    // to measure.
    static int destroyed;
    ~PlainRow() { ++destroyed; }

    QString name;
    long data = 0;
    int fileCount = 0;
    bool isDir() const { return true; }
    long getItemData() const { return data; }
    int getFileCountNum() const { return fileCount; }
    int getCountNum() const { return countNum; }

protected:
    // Protected is enough for ZuTreeItem, which derives from the row type and stores the sums of
    // Recount here; tests can read the count but not set it.
    void _SetCountNum(int count) { countNum = count; }

private:
    int countNum = 0;
};
int PlainRow::destroyed = 0;

using Node = ZuTreeItem<PlainRow>;

// The parent takes ownership of the new node, so the returned pointer is valid only as long as the
// node stays in a living tree or is taken out of it.
Node *add(Node *parent, const QString &name, long data = 0, int fileCount = 0)
{
    auto *node = parent->AddChild(new Node);
    node->name = name;
    node->data = data;
    node->fileCount = fileCount;
    return node;
}

// root: A (expanded: A1, A2), B (collapsed: B1), as names; with badge counts and keys.
struct Fixture
{
    Fixture()
    {
        a = add(&root, "A", 7, 1);
        a1 = add(a, "A1", 8, 2);
        a2 = add(a, "A2", 7, 0);
        b = add(&root, "B", 9, 5);
        b1 = add(b, "B1", 10, 3);
        // Nodes start collapsed, so B1 stays hidden until a test expands B. The root needs no
        // expanding for its own children to be visible.
        a->setExpand(true);
    }
    QStringList rows()
    {
        QStringList names;
        // The loop needs no upper bound: an index past the last visible row gives null, which ends
        // it. Each lookup begins with its own counter at 0.
        for (int i = 0;; ++i) {
            int counter = 0;
            Node *row = root.getTreeListItemByIndex(i, counter);
            if (!row)
                return names;
            names << row->name;
        }
    }
    Node root;
    Node *a, *a1, *a2, *b, *b1;
};

ZuQuickFileItem *addFile(ZuQuickFileItem *parent, ZuQuickTreeModelInterface *model, const QString &name)
{
    auto *item = new ZuQuickFileItem(model);
    item->SetFileName(name);
    parent->AddChild(item);
    return item;
}

} // namespace

class TestZuTreeItem : public QObject
{
    Q_OBJECT

private slots:
    void visibleRows();
    void emptyRootAndWildIndexes();
    void recountAddsChildrenFirst();
    void searchesArePreOrder();
    void depths();
    void removedPlainChildrenDieAtOnce();
    void takeItemMovesASubtree();
    void selectionMarks();
    void removedQmlRowsDieThroughTheEventLoop();
    void itemWithoutModelIgnoresClicks();
};

void TestZuTreeItem::visibleRows()
{
    Fixture f;
    // The root itself is not a row and B1 is hidden, which leaves A, A1, A2 and B. Collapsing A
    // takes away its two children, so 2 remain.
    QCOMPARE(f.root.getTreeListItemCount(), 4);
    QCOMPARE(f.rows(), (QStringList{"A", "A1", "A2", "B"}));
    f.a->setExpand(false);
    QCOMPARE(f.root.getTreeListItemCount(), 2);
    QCOMPARE(f.rows(), (QStringList{"A", "B"}));
    f.b->setExpand(true);
    QCOMPARE(f.rows(), (QStringList{"A", "B", "B1"}));

    QStringList walked;
    // The walk and the lookup by index must agree on the order, parents before their children.
    f.root.forEachTreeListItem([&](Node *row) { walked << row->name; });
    QCOMPARE(walked, f.rows());
}

void TestZuTreeItem::emptyRootAndWildIndexes()
{
    Node root;
    int counter = 0;
    QCOMPARE(root.getTreeListItemCount(), 0);
    QCOMPARE(root.getTreeListItemByIndex(0, counter), nullptr);
    // An expected message has to be announced before the call that prints it, and the test fails
    // if it does not come.
    QTest::ignoreMessage(QtDebugMsg, "Wild pointer");
    QCOMPARE(root.getItemByIndex(0), nullptr);

    Fixture f;
    PlainRow::destroyed = 0;
    // The root has the children 0 and 1, so these are the nearest invalid indexes on either side.
    // A refused removal must destroy nothing.
    for (int index : {-1, 2}) {
        QTest::ignoreMessage(QtDebugMsg, "Wild pointer");
        f.root.removeItem(index);
    }
    QCOMPARE(f.root.getItemCount(), 2);
    QCOMPARE(PlainRow::destroyed, 0);
}

void TestZuTreeItem::recountAddsChildrenFirst()
{
    Fixture f;
    f.root.Recount();
    // A node's count is its own fileCount plus the counts of its children: A is 1 + 2 + 0 = 3, B
    // is 5 + 3 = 8, and the root is 0 + 3 + 8 = 11. Children must be summed first, or a parent
    // would add stale numbers.
    const QList<QPair<Node *, int>> expected{{f.a1, 2}, {f.a2, 0}, {f.a, 3}, {f.b1, 3}, {f.b, 8}, {&f.root, 11}};
    for (const auto &pair : expected)
        QCOMPARE(pair.first->getCountNum(), pair.second);
}

void TestZuTreeItem::searchesArePreOrder()
{
    Fixture f;
    QCOMPARE(f.root.findItemByData(7), f.a); // A and A2 hold 7: A comes first
    QCOMPARE(f.a->findItemByData(7), f.a2);  // the item itself is not looked at
    QCOMPARE(f.root.findItemByData(10), f.b1);
    QCOMPARE(f.root.findItemByData(99), nullptr);
    // The index is looked up among direct children, so the grandchild B1 gives -1.
    QCOMPARE(f.root.getChildItemIndex(f.b), 1);
    QCOMPARE(f.root.getChildItemIndex(f.b1), -1);
}

void TestZuTreeItem::depths()
{
    Fixture f;
    QCOMPARE(f.root.getDeep(), 0);
    QCOMPARE(f.a->getLeftScale(), 1);
    QCOMPARE(f.a1->getLeftScale(), 2);
    QCOMPARE(f.a1->getParent(), f.a);
    QCOMPARE(f.root.getParent(), nullptr);
}

void TestZuTreeItem::removedPlainChildrenDieAtOnce()
{
    Fixture f;
    PlainRow::destroyed = 0;
    f.root.removeItem(0); // A with A1 and A2
    QCOMPARE(PlainRow::destroyed, 3);
    QCOMPARE(f.rows(), QStringList{"B"});
    // Removing A destroyed three rows; clearing adds B and B1, which makes 5. The root is emptied
    // but lives on.
    f.root.clearAll();
    QCOMPARE(PlainRow::destroyed, 5);
    QCOMPARE(f.root.getItemCount(), 0);
}

void TestZuTreeItem::takeItemMovesASubtree()
{
    Fixture f;
    // Unlike removeItem, takeItem hands the subtree back alive and without a parent, so the caller
    // has to put it into a tree again or delete it.
    Node *taken = f.root.takeItem(0);
    QCOMPARE(taken, f.a);
    QCOMPARE(taken->getParent(), nullptr);
    f.b1->AddChild(taken);
    f.b->setExpand(true);
    f.b1->setExpand(true);
    // A was still expanded when it moved, so its children show again as soon as B and B1 are open.
    // Depth follows the new place: B is 1, B1 is 2, A is 3 and A1 is 4.
    QCOMPARE(f.rows(), (QStringList{"B", "B1", "A", "A1", "A2"}));
    QCOMPARE(f.a1->getLeftScale(), 4);
    // With A gone the root has one child left, so index 1 is now out of range.
    QTest::ignoreMessage(QtDebugMsg, "Wild pointer");
    QCOMPARE(f.root.takeItem(1), nullptr);
}

void TestZuTreeItem::selectionMarks()
{
    ZuQuickTreeFileModel model;
    ZuQuickFileItem *root = model.getRootItem();
    ZuQuickFileItem *a = addFile(root, &model, "A");
    ZuQuickFileItem *a1 = addFile(a, &model, "A1");
    ZuQuickFileItem *a2 = addFile(a, &model, "A2");
    ZuQuickFileItem *b = addFile(root, &model, "B");
    ZuQuickFileItem *b1 = addFile(b, &model, "B1");
    const QList<ZuQuickFileItem *> all{a, a1, a2, b, b1};
    auto selected = [&] {
        QStringList names;
        for (ZuQuickFileItem *item : all) {
            if (item->isItemSelected())
                names << item->getFileName();
        }
        return names;
    };
    // Marked beforehand so that selecting A2 has to clear an earlier mark as well as set the new
    // one.
    a->setSeled(true);

    // One id: only that item, its ancestors expanded, nothing else touched.
    a2->setExpand(true);
    QVERIFY(root->SetSelected(a2->getID()));
    QCOMPARE(selected(), QStringList{"A2"});
    QVERIFY(a->isExpand());
    QVERIFY(a2->isExpand());
    QVERIFY(!b->isExpand());

    // A list of ids: exactly those, nothing expanded.
    root->SetSelected(QList<QUuid>{a->getID(), b1->getID()});
    QCOMPARE(selected(), (QStringList{"A", "B1"}));
    QVERIFY(!b->isExpand());

    // An id that matches nothing gives false, yet the earlier marks are cleared all the same.
    QVERIFY(!root->SetSelected(QUuid()));
    QCOMPARE(selected(), QStringList());

    // The search reaches below the direct children but leaves out the item it is called on.
    QCOMPARE(root->findItemByID(b1->getID()), b1);
    QCOMPARE(b->findItemByID(b->getID()), nullptr);
    QVERIFY(root->hasDirChildren() == false);
    b1->SetIsDir(true);
    QVERIFY(b->hasDirChildren());
    QVERIFY(!root->hasDirChildren()); // grandchildren are not looked at
}

// QML may still be inside a call of the row that is removed: the row leaves the tree at once and
// is deleted when the event loop runs; rows still in the tree die with their model.
void TestZuTreeItem::removedQmlRowsDieThroughTheEventLoop()
{
    auto model = std::make_unique<ZuQuickTreeFileModel>();
    ZuQuickFileItem *root = model->getRootItem();
    // A QPointer turns null when its object is deleted, which lets the test tell a row that has
    // left the tree from one that is gone.
    QPointer<ZuQuickFileItem> a = addFile(root, model.get(), "A");
    QPointer<ZuQuickFileItem> a1 = addFile(a, model.get(), "A1");
    QPointer<ZuQuickFileItem> b = addFile(root, model.get(), "B");

    root->removeItem(0);
    QCOMPARE(root->getItemCount(), 1);
    QCOMPARE(root->getItemByIndex(0), b.data());
    QVERIFY(a && a1);
    QCOMPARE(a->getParent(), nullptr);
    // Deferred deletions wait for the event loop, which does not run inside a test function, so
    // they are delivered here by hand. Deleting A takes its child A1 with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!a && !a1);

    model.reset();
    QVERIFY(!b);
}

void TestZuTreeItem::itemWithoutModelIgnoresClicks()
{
    // The types must be registered before the component is compiled, or its import cannot be
    // resolved.
    ZuDeclarativeView::registerTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import com.zutv 1.0\nTreeItemFile { }\n", QUrl());
    // QML creates the item through its default constructor, which is how a row without a model
    // comes about.
    std::unique_ptr<QObject> made(component.create());
    auto *item = qobject_cast<ZuQuickFileItem *>(made.get());
    QVERIFY(item);
    QCOMPARE(item->getModel(), nullptr);
    // The slots are called by name as QML does it. The argument types must match the declaration,
    // otherwise invokeMethod returns false and the check fails.
    QVERIFY(QMetaObject::invokeMethod(item, "onItemClicked", Q_ARG(double, 0), Q_ARG(int, Qt::ShiftModifier)));
    QVERIFY(QMetaObject::invokeMethod(item, "onExpandClicked", Q_ARG(double, 20), Q_ARG(double, 0), Q_ARG(double, 100)));
    QVERIFY(!item->isExpand());
}

ZU_QUICK_TEST_MAIN(TestZuTreeItem)
#include "tst_zutreeitem.moc"
