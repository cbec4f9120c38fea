// The tree model of the file views: tree changes and selection clicks checked against the rows a
// QML list view shows, the order of its signals, the scroll geometry it agrees with the view,
// and rows that QML fetched surviving a garbage collection.
#include "ZuDeclarativeView.h"
#include "ZuTestWarningCapture.h"
#include "ZuQuickTestMain.h"
#include "ZuQuickTreeFileModel.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>

namespace {

// The table-driven case plays short text operations such as click:A2 on a small tree shown in a
// real list view, then compares the drawn rows, the selection, the current item and the content
// height. The signal and geometry cases use a bare model, with handlers or plain calls in place of
// the view. Operations name rows by file name through one map, which has to be kept in step with
// the tree. This height must equal the delegate height in the QML text below, because click
// positions and expected content heights are worked out from it.
constexpr int kRowHeight = 20;

// A list view of the model's rows: "*" marks a selected row; a click passes its modifiers.
const QByteArray kTreeView = R"(
    import QtQuick 2.13
    ListView {
        id: list
        width: 200; height: 400
        model: ZU_FileTreeModel.modelItems
        onContentHeightChanged: ZU_FileTreeModel.setContentHeight(contentHeight)
        delegate: Text {
            property var row: ZU_FileTreeModel.getTreeListItemByIndex(index)
            objectName: "row" + index
            width: 200; height: 20
            text: (row.isItemSelected() ? "*" : "") + row.getFileName()
            MouseArea {
                anchors.fill: parent
                onClicked: row.onItemClicked(list.contentY, mouse.modifiers)
            }
        }
        function shownRows() {
            var rows = [];
            for (var i = 0; i < count; ++i)
                rows.push(itemAtIndex(i).text);
            return rows.join(",");
        }
        // Asks for every row and keeps none of them.
        function touchRows() {
            var keys = 0;
            for (var i = 0; i < ZU_FileTreeModel.getTreeListItemCount(); ++i)
                keys += ZU_FileTreeModel.getTreeListItemByIndex(i).getItemData();
            return keys;
        }
    })";

// root: A (expanded: A1, A2), B (expanded: B1), C; the item data of a row is its position in
// this list, counted from 1.
class TreeView
{
public:
    // Fills the tree and builds the row list before the view sees the model. The context property
    // must be set before the component is created, as the bindings of the list look up
    // ZU_FileTreeModel at that moment.
    TreeView()
    {
        for (const char *name : {"A", "A1", "A2", "B", "B1", "C"}) {
            const QString row = QString::fromLatin1(name);
            // A one-letter name goes under the root, written as "-"; a longer one goes under the
            // row named by its first letter, so A1 lands in A. Parents must therefore come earlier
            // in the list than their children.
            add(row.size() == 1 ? "-" : row.left(1), row);
        }
        item("A")->setExpand(true);
        item("B")->setExpand(true);
        model.UpdateModel(false);

        view.rootContext()->setContextProperty("ZU_FileTreeModel", &model);
        view.resize(200, 400);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning("the tree view was not exposed");
        QQmlComponent component(view.engine());
        component.setData(kTreeView, QUrl());
        // The component is a local that ends with this constructor, so the view is given null in
        // its place and just the created root item.
        view.setContent(QUrl(), nullptr, component.create(view.rootContext()));
        frame();
    }

    ZuQuickFileItem *add(const QString &parent, const QString &name)
    {
        auto *row = new ZuQuickFileItem(&model);
        row->SetFileName(name);
        // Taken before the row enters the map, so A gets 1 and C gets 6. The numbers are unique
        // only as long as no row was removed before.
        row->SetItemData(items.size() + 1);
        (parent == "-" ? model.getRootItem() : item(parent))->AddChild(row);
        items.insert(name, row);
        return row;
    }
    ZuQuickFileItem *item(const QString &name) const { return items.value(name); }
    // Keeps the order of the ids, which the selection checks rely on. Each id must still belong to
    // a row in the tree, since the item found is used at once.
    QStringList names(const QList<QUuid> &ids) const
    {
        QStringList result;
        for (const QUuid &id : ids)
            result << model.findItemByID(id)->getFileName();
        return result;
    }

    // Brings the view up to date without an event loop. Queued deletions are sent explicitly
    // because processEvents leaves them waiting at this level; the grab then renders, which makes
    // the list lay out its delegates. The picture itself is not used.
    void frame()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        view.grabFramebuffer();
    }
    // Draws a frame first, so the answer reflects the latest model state. The QML function reads
    // the delegate of every row, so all rows must fit in the view: 400 / 20 gives room for 20, and
    // the longest table row shows 8.
    QString shownRows()
    {
        frame();
        QVariant rows;
        QMetaObject::invokeMethod(view.rootObject(), "shownRows", Q_RETURN_ARG(QVariant, rows));
        return rows.toString();
    }
    // A click on the row as the view shows it.
    void click(const QString &name, Qt::KeyboardModifiers modifiers)
    {
        // The selection marks are stripped so that a selected row is still found by its plain
        // name.
        const QStringList rows = shownRows().remove('*').split(',');
        const int index = rows.indexOf(name);
        if (index < 0) {
            qWarning("row %s is not shown", qPrintable(name));
            return;
        }
        // Aims at the middle of the row in a view that is not scrolled: B at index 3 is clicked at
        // y = 3 * 20 + 10 = 70.
        QTest::mouseClick(&view, Qt::LeftButton, modifiers, QPoint(50, index * kRowHeight + kRowHeight / 2));
    }
    // What the view does when the row's arrow is clicked.
    void toggle(const QString &name)
    {
        // The first number passed on is the lower edge of the row, so A at index 0 gives 20 and B
        // at index 3 gives 80. The other two are the scroll position, 0, and the height of the
        // view, 400.
        const int index = shownRows().remove('*').split(',').indexOf(name);
        QMetaObject::invokeMethod(item(name), "onExpandClicked", Q_ARG(double, (index + 1) * kRowHeight),
                                  Q_ARG(double, 0), Q_ARG(double, 400));
    }

    // Runs one operation, written as a word and its row names with colons between: insert:B:B2
    // adds B2 under B, and insert:-:D adds D under the root. Changes to the tree are followed by
    // UpdateModel so that the list shows them.
    void apply(const QString &operation)
    {
        const QStringList parts = operation.split(':');
        const QString &what = parts.at(0);
        static const QMap<QString, Qt::KeyboardModifiers> clicks{
            {"click", Qt::NoModifier},
            {"shift", Qt::ShiftModifier},
            {"ctrl", Qt::ControlModifier},
            {"shiftctrl", Qt::ShiftModifier | Qt::ControlModifier}};
        if (clicks.contains(what)) {
            click(parts.at(1), clicks.value(what));
        } else if (what == "expand" || what == "collapse") {
            // Both words do the same toggle, so the table has to name the one that fits the
            // current state of the row.
            toggle(parts.at(1));
        } else if (what == "select") {
            model.SetCurSelItemID(item(parts.at(1))->getID(), false, false);
        } else if (what == "all") {
            model.SetSelAll();
        } else if (what == "clear") {
            model.clearSelect();
        } else if (what == "insert") {
            add(parts.at(1), parts.at(2));
            model.UpdateModel(false);
        } else if (what == "remove") {
            ZuQuickFileItem *row = item(parts.at(1));
            // Fetched before the removal, because the row must not be asked for its parent
            // afterwards.
            ZuQuickFileItem *parent = row->getParent();
            parent->removeItem(parent->getChildItemIndex(row));
            // Only the named row leaves the map. After remove:B the name B1 must not be used by a
            // later operation.
            items.remove(parts.at(1));
            model.UpdateModel(false);
        } else if (what == "move") {
            ZuQuickFileItem *row = item(parts.at(1));
            ZuQuickFileItem *parent = row->getParent();
            // takeItem hands the row over instead of destroying it, so the same object gets a new
            // parent and its map entry stays valid.
            item(parts.at(2))->AddChild(parent->takeItem(parent->getChildItemIndex(row)));
            model.UpdateModel(false);
        } else {
            qWarning("unknown operation %s", qPrintable(operation));
        }
    }

    // Declared first, so it is made before the model and the view and outlives both; warnings from
    // building and tearing them down are heard as well.
    zutest::ZuTestWarningCapture guard;
    ZuQuickTreeFileModel model;
    // Plain pointers for lookup by name; the tree owns the rows.
    QMap<QString, ZuQuickFileItem *> items;
    // Declared last, so it is destroyed first, while the model that its QML refers to still
    // exists.
    ZuDeclarativeView view;
};

} // namespace

class TestZuQuickTreeModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void viewFollowsTheModel_data();
    void viewFollowsTheModel();
    void rowsFetchedByQmlSurviveGarbageCollection();
    void clickSignalsInOrder();
    void updateModelSignals();
    void expandKeepsRowsInView_data();
    void expandKeepsRowsInView();
    void contentGeometry();
    void selectAllOfNothing();
    void currentItemThatLeftTheTree();

private:
    QTemporaryDir m_work;
};

void TestZuQuickTreeModel::initTestCase()
{
    // The view keeps its icon cache in the current folder.
    QVERIFY(m_work.isValid());
    QVERIFY(QDir::setCurrent(m_work.path()));
}

void TestZuQuickTreeModel::viewFollowsTheModel_data()
{
    // The expected text marks selected rows with a star, selection lists names in the model's own
    // order, and current is empty when there is no current item.
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QString>("current");

    QTest::newRow("as built") << false << QStringList{} << "A,A1,A2,B,B1,C" << QStringList{} << "";
    QTest::newRow("insert") << false << QStringList{"insert:B:B2", "insert:-:D"} << "A,A1,A2,B,B1,B2,C,D"
                            << QStringList{} << "";
    QTest::newRow("remove") << false << QStringList{"remove:A1", "remove:B"} << "A,A2,C" << QStringList{} << "";
    QTest::newRow("collapse") << false << QStringList{"collapse:A"} << "A,B,B1,C" << QStringList{} << "";
    QTest::newRow("collapse, expand") << false << QStringList{"collapse:B", "collapse:A", "expand:B"}
                                      << "A,B,B1,C" << QStringList{} << "";
    // C is closed when A2 arrives, so the moved row shows only after C is expanded.
    QTest::newRow("move") << false << QStringList{"move:A2:C", "expand:C"} << "A,A1,B,B1,C,A2" << QStringList{}
                          << "";
    QTest::newRow("click") << false << QStringList{"click:A2"} << "A,A1,*A2,B,B1,C" << QStringList{"A2"} << "A2";
    QTest::newRow("select opens the ancestors") << false << QStringList{"collapse:B", "select:B1"}
                                                << "A,A1,A2,B,*B1,C" << QStringList{"B1"} << "B1";
    // In single mode each click replaces the selection and the current item, whatever keys are
    // held: A, then C, then B alone.
    QTest::newRow("single: shift and ctrl are plain")
        << false << QStringList{"click:A", "shift:C", "ctrl:B"} << "A,A1,A2,*B,B1,C" << QStringList{"B"} << "B";
    QTest::newRow("shift down") << true << QStringList{"click:A1", "shift:B1"} << "A,*A1,*A2,*B,*B1,C"
                                << QStringList{"A1", "A2", "B", "B1"} << "A1";
    QTest::newRow("shift up") << true << QStringList{"click:B1", "shift:A1"} << "A,*A1,*A2,*B,*B1,C"
                              << QStringList{"A1", "A2", "B", "B1"} << "B1";
    // A2 stays the anchor throughout. The first shift click selects A2 to C, the second replaces
    // that with A to A2 instead of adding to it.
    QTest::newRow("shift again from the same anchor")
        << true << QStringList{"click:A2", "shift:C", "shift:A"} << "*A,*A1,*A2,B,B1,C"
        << QStringList{"A", "A1", "A2"} << "A2";
    QTest::newRow("shift on the anchor") << true << QStringList{"click:A2", "shift:A2"} << "A,A1,*A2,B,B1,C"
                                         << QStringList{"A2"} << "A2";
    // With nothing clicked before, the shift click selects its own row only and does not become
    // the anchor, so current stays empty.
    QTest::newRow("shift without an anchor") << true << QStringList{"shift:B"} << "A,A1,A2,*B,B1,C"
                                             << QStringList{"B"} << "";
    // B1 is still in the tree but no longer among the shown rows, so no range can be formed: only
    // A is selected, and B1 remains current.
    QTest::newRow("shift from an anchor collapsed away")
        << true << QStringList{"click:B1", "collapse:B", "shift:A"} << "*A,A1,A2,B,C" << QStringList{"A"} << "B1";
    // The selection goes A, then A C, then A C A1, then C A1: click order, not tree order. Ctrl
    // clicks leave the current item alone, so it is still A although A is no longer selected.
    QTest::newRow("ctrl adds and removes") << true << QStringList{"click:A", "ctrl:C", "ctrl:A1", "ctrl:A"}
                                           << "A,*A1,A2,B,B1,*C" << QStringList{"C", "A1"} << "A";
    QTest::newRow("shift and ctrl act as shift") << true << QStringList{"click:A", "shiftctrl:A2"}
                                                 << "*A,*A1,*A2,B,B1,C" << QStringList{"A", "A1", "A2"} << "A";
    // Selecting all moves the current item to the first row, even though C was clicked before.
    QTest::newRow("select all") << true << QStringList{"click:C", "all"} << "*A,*A1,*A2,*B,*B1,*C"
                                << QStringList{"A", "A1", "A2", "B", "B1", "C"} << "A";
    // Clearing drops the current item together with the selection.
    QTest::newRow("clear") << true << QStringList{"click:A", "ctrl:B", "clear"} << "A,A1,A2,B,B1,C"
                           << QStringList{} << "";
    // The rebuild replaces the shown rows, but the selection is held by id and so finds A1 again.
    QTest::newRow("selection kept over a rebuild") << true << QStringList{"click:A1", "insert:A:A3"}
                                                   << "A,*A1,A2,A3,B,B1,C" << QStringList{"A1"} << "A1";
}

void TestZuQuickTreeModel::viewFollowsTheModel()
{
    QFETCH(bool, multiple);
    QFETCH(QStringList, operations);
    QFETCH(QString, rows);
    QFETCH(QStringList, selection);
    QFETCH(QString, current);

    TreeView tree;
    tree.model.SetSingleSelected(!multiple);
    for (const QString &operation : operations)
        tree.apply(operation);

    // Has to come first: it draws a frame, in which the list reports its final content height to
    // the model for the check further down.
    QCOMPARE(tree.shownRows(), rows);
    QCOMPARE(tree.names(tree.model.GetSelectItems()), selection);
    ZuQuickFileItem *currentItem = tree.model.getCurrentItem();
    QCOMPARE(currentItem ? currentItem->getFileName() : QString(), current);
    // The list reports its height through setContentHeight; six rows, for example, must give 6 *
    // 20 = 120.
    QCOMPARE(tree.model.GetContentHeight(), rows.split(',').size() * double(kRowHeight));
    // Catches QML errors as well as the helper's own warnings about rows not shown or unknown
    // operations.
    QCOMPARE(tree.guard.warnings(), QStringList());
}

// Rows belong to the tree, not to QML's collector.
void TestZuQuickTreeModel::rowsFetchedByQmlSurviveGarbageCollection()
{
    TreeView tree;
    // Guarded pointers, which turn null if a row is deleted behind the tree's back.
    QList<QPointer<ZuQuickFileItem>> rows;
    for (ZuQuickFileItem *row : qAsConst(tree.items))
        rows << row;
    rows << tree.model.getRootItem();

    QVariant keys;
    // Qt may let the QML engine own a parentless object that an invokable method returns, so every
    // row is fetched this way and then dropped. The sum 21 shows that all six were really fetched.
    QMetaObject::invokeMethod(tree.view.rootObject(), "touchRows", Q_RETURN_ARG(QVariant, keys));
    QCOMPARE(keys.toInt(), 1 + 2 + 3 + 4 + 5 + 6);
    tree.model.UpdateModel(false); // the delegates that held rows go
    tree.frame();
    // The collector disposes of QObjects through deleteLater, so the frame after it is needed
    // before the pointers can tell anything.
    tree.view.engine()->collectGarbage();
    tree.frame();
    for (const QPointer<ZuQuickFileItem> &row : qAsConst(rows))
        QVERIFY(!row.isNull());
    QCOMPARE(tree.shownRows(), QString("A,A1,A2,B,B1,C"));
    QCOMPARE(tree.guard.warnings(), QStringList());
}

void TestZuQuickTreeModel::clickSignalsInOrder()
{
    ZuQuickTreeFileModel model;
    auto *row = new ZuQuickFileItem(&model);
    model.getRootItem()->AddChild(row);
    // A width other than 0, so that the reset during the rebuild can be seen in the recorded text.
    model.setContentWidth(50);

    QStringList seen;
    // The handlers read the model while the signal is being sent, so each entry records the state
    // that a listener would find at that moment.
    connect(&model, &ZuQuickTreeModelInterface::onContentChangeEnableChanged, [&] {
        seen << QString("enable %1").arg(model.IsContentChangeEnable());
    });
    connect(&model, &ZuQuickTreeModelInterface::onModelUpdated, [&] {
        seen << QString("rows %1 width %2").arg(model.GetModelItems().size()).arg(model.GetContentWidth());
    });
    connect(&model, &ZuQuickTreeModelInterface::onSelectedChanged, [&] { seen << "selected"; });
    connect(&model, &ZuQuickTreeModelInterface::onContentYUpdated, [&] { seen << "contentY"; });

    const QStringList before = model.GetModelItems();
    row->onItemClicked(30, Qt::NoModifier);
    // Content changes are off while the rows are replaced and the width is reset. Selection and
    // scroll position are announced only after they are on again, when the new rows are already in
    // place.
    QCOMPARE(seen, (QStringList{"enable 0", "rows 1 width 0", "enable 1", "selected", "contentY"}));
    QCOMPARE(model.GetContentY(), 30.0);
    QVERIFY(model.GetModelItems() != before); // every rebuild gives the view new rows
}

void TestZuQuickTreeModel::updateModelSignals()
{
    ZuQuickTreeFileModel model;
    QStringList seen;
    connect(&model, &ZuQuickTreeModelInterface::onContentChangeEnableChanged, [&] {
        seen << QString("enable %1").arg(model.IsContentChangeEnable());
    });
    connect(&model, &ZuQuickTreeModelInterface::onModelUpdated, [&] { seen << "rows"; });
    connect(&model, &ZuQuickTreeModelInterface::onSelectedChanged, [&] { seen << "selected"; });
    connect(&model, &ZuQuickTreeModelInterface::onContentYUpdated, [&] { seen << "contentY"; });

    model.UpdateModel(false);
    QCOMPARE(seen, (QStringList{"enable 0", "rows", "enable 1"}));
    seen.clear();
    // With true the same rebuild comes without the pair of enable signals; neither form reports a
    // selection or a scroll position.
    model.UpdateModel(true);
    QCOMPARE(seen, QStringList{"rows"});
}

void TestZuQuickTreeModel::expandKeepsRowsInView_data()
{
    QTest::addColumn<double>("itemY");
    QTest::addColumn<double>("contentY");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");
    QTest::addColumn<double>("expected");

    // The list grows by 80, so the new rows end at 200 + 80 = 280; a view 150 high must scroll to
    // 280 - 150 = 130 to show them.
    QTest::newRow("new rows below the view") << 200.0 << 0.0 << 150.0 << 300.0 << 380.0 << 130.0;
    // Here the new rows end at 100 + 40 = 140, inside the 150 of the view, so nothing moves.
    QTest::newRow("new rows in view") << 100.0 << 0.0 << 150.0 << 300.0 << 340.0 << 0.0;
    // After the collapse the furthest possible scroll is 300 - 150 = 150, so 200 is pulled back to
    // it. In the next row 100 is within that limit and stays.
    QTest::newRow("collapse at the end") << 200.0 << 200.0 << 150.0 << 380.0 << 300.0 << 150.0;
    QTest::newRow("collapse in the middle") << 200.0 << 100.0 << 150.0 << 380.0 << 300.0 << 100.0;
    // 100 - 150 is negative, so the position stops at 0.
    QTest::newRow("collapse to less than the view") << 40.0 << 30.0 << 150.0 << 380.0 << 100.0 << 0.0;
}

void TestZuQuickTreeModel::expandKeepsRowsInView()
{
    QFETCH(double, itemY);
    QFETCH(double, contentY);
    QFETCH(double, height);
    QFETCH(double, before);
    QFETCH(double, after);
    QFETCH(double, expected);

    ZuQuickTreeFileModel model;
    // The old height has to be known before the update, since the growth is the difference between
    // it and the height reported during the update.
    model.setContentHeight(before);
    // The view reports its new height while it handles the new rows.
    connect(&model, &ZuQuickTreeModelInterface::onModelUpdated, [&] { model.setContentHeight(after); });
    QSignalSpy moved(&model, &ZuQuickTreeModelInterface::onContentYUpdated);
    model.UpdateModelByItem(itemY, contentY, height);
    QCOMPARE(model.GetContentY(), expected);
    // The signal comes exactly once, also in the rows where the position stays as it was.
    QCOMPARE(moved.count(), 1);
}

void TestZuQuickTreeModel::contentGeometry()
{
    ZuQuickTreeFileModel model;
    // An empty id matches no row here; only the scroll position matters. Its fraction is dropped,
    // so 12.9 becomes 12 and -0.5 becomes 0, where rounding down would give -1.
    model.SetCurClickedItem(QUuid(), 12.9, 0);
    QCOMPARE(model.GetContentY(), 12.0);
    model.SetCurClickedItem(QUuid(), -0.5, 0);
    QCOMPARE(model.GetContentY(), 0.0);
    QSignalSpy scrolled(&model, &ZuQuickTreeModelInterface::onContentYUpdated);
    model.setContentY(40);
    QCOMPARE(model.property("contentY").toDouble(), 40.0);
    QCOMPARE(scrolled.count(), 1);

    QSignalSpy widened(&model, &ZuQuickTreeModelInterface::onContentWidthUpdated);
    model.setContentWidth(100.7);
    // The width only grows between rebuilds: 100.7 is kept as 100, and the smaller 80 is ignored
    // without a signal. The next UpdateModel starts again from 0.
    model.setContentWidth(80);
    QCOMPARE(model.GetContentWidth(), 100.0);
    QCOMPARE(widened.count(), 1);
    model.UpdateModel(false);
    QCOMPARE(model.GetContentWidth(), 0.0);
}

void TestZuQuickTreeModel::selectAllOfNothing()
{
    ZuQuickTreeFileModel model;
    model.SetSingleSelected(false);
    const QUuid gone = QUuid::createUuid();
    // The id is taken without a check that a row has it, so it enters the selection although the
    // tree is empty.
    model.SetCurSelItemID(gone, false, false);
    QCOMPARE(model.GetSelectItems(), QList<QUuid>{gone});
    // There are no rows to select, so the selection becomes empty; with no first row to take over,
    // the current id stays, and looking it up gives null.
    model.SetSelAll();
    QVERIFY(model.GetSelectItems().isEmpty());
    QCOMPARE(model.getCurSelItemID(), gone);
    QCOMPARE(model.getCurrentItem(), nullptr);
}

void TestZuQuickTreeModel::currentItemThatLeftTheTree()
{
    ZuQuickTreeFileModel model;
    auto *row = new ZuQuickFileItem(&model);
    model.getRootItem()->AddChild(row);
    row->SetItemData(42);
    model.SetCurSelItemID(row->getID(), false, false);
    QCOMPARE(model.getCurrentItem(), row);
    QCOMPARE(model.findItemByData(42), row);
    model.getRootItem()->clearAll();
    model.UpdateModel(false);
    // The current item is looked up by its id in the tree, so a row that has left gives null and
    // not an old pointer.
    QCOMPARE(model.getCurrentItem(), nullptr);
    QCOMPARE(model.getCurSelItemID(), row->getID()); // stale ids stay, searches find nothing
    // No event loop runs here, so deletions still queued are carried out by hand while the model
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ZU_QUICK_TEST_MAIN(TestZuQuickTreeModel)
#include "tst_zuquicktreemodel.moc"
