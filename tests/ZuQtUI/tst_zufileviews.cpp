// The file browser's QML views on a shown widget over a real temporary folder tree: the tree and
// the grid show the same folder, clicks and double clicks on them navigate, Shift extends the
// grid's selection, the mouse over a file sets the file whose tips show, and files dropped on
// the view are added.
#include "ZuDeclarativeView.h"
#include "ZuFileBrowserWidget.h"
#include "ZuQMLHelper.h"
#include "ZuQuickFileCmdItem.h"
#include "ZuQuickTestMain.h"
#include "ZuQuickTreeFileCmdModel.h"
#include "ZuTestBrowser.h"
#include "ZuTestFileManager.h"
#include "ZuTestFolder.h"
#include "ZuTestPrompts.h"

#include <QMimeData>
#include <QQuickItem>
#include <QTemporaryDir>

#include <algorithm>

using namespace zufile_browser;
using zutest::MakeFolderTree;
using zutest::ZuTestFileManager;
using zutest::ZuTestPrompts;

namespace {

// The widget, shown, over root/ holding a/b.txt, a/sub/, c.txt, d/ and e.txt, with x.txt and
// y.txt to add under src/.
class ShownBrowser : public zutest::ZuTestBrowser
{
public:
    ShownBrowser()
        : ZuTestBrowser({"a/b.txt", "a/sub/", "c.txt=c", "d/", "e.txt"}, {"x.txt", "y.txt"})
    {
        widget->resize(900, 600);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        frame();
    }

    ZuDeclarativeView *view() const { return widget->GetDeclarativeView(); }

    // Lays the views out as a shown frame does.
    void frame() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        view()->grabFramebuffer();
    }

    QList<QQuickItem *> items(const QString &objectName, QQuickItem *under = nullptr) const
    {
        QList<QQuickItem *> found;
        const auto children = (under ? under : view()->rootObject())->childItems();
        for (QQuickItem *child : children) {
            if (child->objectName() == objectName)
                found << child;
            found << items(objectName, child);
        }
        return found;
    }
    QQuickItem *find(const QString &objectName, QQuickItem *under = nullptr) const
    {
        const QList<QQuickItem *> found = items(objectName, under);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Delegates in reading order.
    QList<QQuickItem *> delegates(const QString &objectName) const
    {
        frame();
        QList<QQuickItem *> found = items(objectName);
        std::sort(found.begin(), found.end(), [](QQuickItem *l, QQuickItem *r) {
            return l->y() != r->y() ? l->y() < r->y() : l->x() < r->x();
        });
        return found;
    }
    QString text(QQuickItem *under, const QString &objectName) const
    {
        return find(objectName, under)->property("text").toString();
    }
    QStringList cellNames() const
    {
        QStringList names;
        for (QQuickItem *cell : delegates("cell"))
            names << text(cell, "cellName");
        return names;
    }
    QStringList treeRowNames() const
    {
        QStringList names;
        for (QQuickItem *row : delegates("treeRow"))
            names << text(row, "rowName");
        return names;
    }
    QQuickItem *cell(const QString &name) const
    {
        for (QQuickItem *cell : delegates("cell")) {
            if (text(cell, "cellName") == name)
                return cell;
        }
        return nullptr;
    }
    QQuickItem *treeRow(const QString &name) const
    {
        for (QQuickItem *row : delegates("treeRow")) {
            if (text(row, "rowName") == name)
                return row;
        }
        return nullptr;
    }
    QString selectedTreeRow() const
    {
        for (QQuickItem *row : delegates("treeRow")) {
            if (find("rowSelection", row)->isVisible())
                return text(row, "rowName");
        }
        return QString();
    }

    QPoint centre(QQuickItem *item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    void click(QQuickItem *item, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::mouseClick(view(), Qt::LeftButton, modifiers, centre(item));
        frame();
    }
    // On the name of a tree row (the row itself is wider than the tree).
    void clickTreeRow(const QString &name) const
    {
        QQuickItem *label = find("rowName", treeRow(name));
        QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, centre(label));
        frame();
    }
    // What a widget receives from a real double click: press, release, double click, release.
    void doubleClick(QQuickItem *item) const
    {
        const QPoint point = centre(item);
        QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, point);
        frame();
    }
    void moveTo(QQuickItem *item) const
    {
        QTest::mouseMove(view(), centre(item));
        frame();
    }

};

} // namespace

class TestZuFileViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void treeAndGridShowTheSameFolder();
    void shiftClickExtendsTheSelection();
    void mouseOverAFileSetsItsTips();
    void droppedFilesAreAdded();

private:
    QTemporaryDir m_work;
};

void TestZuFileViews::initTestCase()
{
    QVERIFY(QDir::setCurrent(m_work.path())); // the icon cache goes here
}

void TestZuFileViews::treeAndGridShowTheSameFolder()
{
    ShownBrowser b;
    QCOMPARE(b.treeRowNames(), QStringList{"文件根目录"});
    QCOMPARE(b.selectedTreeRow(), QString("文件根目录"));
    QCOMPARE(b.cellNames(), (QStringList{"a", "d", "c", "e"}));

    // The top row's arrow shows its folders; a row at left scale 1 starts its content one row
    // height in, its expand area at 0; a row without subfolders has neither arrow nor area.
    QQuickItem *top = b.treeRow("文件根目录");
    QCOMPARE(b.find("rowContent", top)->x(), 20.0);
    QCOMPARE(b.find("expandArea", top)->x(), 0.0);
    QCOMPARE(b.find("expandArea", top)->width(), 20.0);
    b.click(b.find("expandArea", top));
    QCOMPARE(b.treeRowNames(), (QStringList{"文件根目录", "a", "d"}));
    QCOMPARE(b.find("expandArrow", b.treeRow("a"))->width(), 16.0);
    QCOMPARE(b.find("expandArrow", b.treeRow("d"))->width(), 0.0);
    QCOMPARE(b.find("expandArea", b.treeRow("d"))->width(), 0.0);
    QCOMPARE(b.find("rowContent", b.treeRow("d"))->x(), 40.0);

    // Badges: a folder's own count, and the sums above it; the name moves right of the badge.
    QQuickItem *a = b.treeRow("a");
    QVERIFY(!b.find("badge", a)->isVisible());
    QCOMPARE(b.find("rowName", a)->x(), 20.0);
    b.widget->OnTreeWarningCountChanged(static_cast<long>(b.manager->FolderId("a")), 2);
    QVERIFY(b.find("badge", a)->isVisible());
    QCOMPARE(b.find("rowName", a)->x(), 40.0);
    QVERIFY(b.find("badge", b.treeRow("文件根目录"))->isVisible());

    // A click on a folder of the tree shows it in the grid.
    b.clickTreeRow("a");
    QCOMPARE(b.selectedTreeRow(), QString("a"));
    QCOMPARE(b.cellNames(), (QStringList{"sub", "b"}));

    // A double click on a folder of the grid opens it in both views.
    b.doubleClick(b.cell("sub"));
    QCOMPARE(b.selectedTreeRow(), QString("sub"));
    QCOMPARE(b.treeRowNames(), (QStringList{"文件根目录", "a", "sub", "d"}));
    QCOMPARE(b.cellNames(), QStringList());
}

// A click with Shift passes the Shift bit on: the grid's selection runs from the current row. A
// click on empty space and Escape clear it, Ctrl+A selects every row.
void TestZuFileViews::shiftClickExtendsTheSelection()
{
    ShownBrowser b;
    b.click(b.cell("a"));
    QCOMPARE(b.widget->GetFolderModel()->GetSelectItems().size(), 1);
    b.click(b.cell("c"), Qt::ShiftModifier);
    QCOMPARE(b.widget->GetFolderModel()->GetSelectItems().size(), 3);
    QStringList selected;
    for (QQuickItem *cell : b.delegates("cell")) {
        if (b.find("cellSelection", cell)->isVisible())
            selected << b.text(cell, "cellName");
    }
    QCOMPARE(selected, (QStringList{"a", "d", "c"}));
    QVERIFY(b.widget->IsShowDel()); // the one file selected may be deleted

    b.click(b.find("emptyArea"));
    QVERIFY(b.widget->GetFolderModel()->GetSelectItems().isEmpty());

    // Keys typed in the view reach the widget.
    QTest::keyClick(b.view(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(b.widget->GetFolderModel()->GetSelectItems().size(), 4);
    QTest::keyClick(b.view(), Qt::Key_Escape);
    QVERIFY(b.widget->GetFolderModel()->GetSelectItems().isEmpty());
}

// A folder under the mouse sets no file, so no tip opens; a file sets its own. The tip box opens
// to the left of the mouse near the grid's right edge.
void TestZuFileViews::mouseOverAFileSetsItsTips()
{
    ShownBrowser b;
    b.moveTo(b.cell("a"));
    QCOMPARE(b.widget->GetTips(), QString());
    b.moveTo(b.cell("c"));
    QCOMPARE(b.widget->GetTips(), QString("c.txt\nsize 1"));

    ZuQMLHelper::instance()->setTipsVisible(true);
    b.frame();
    QQuickItem *tips = b.find("tips");
    QVERIFY(tips->isVisible());
    QCOMPARE(tips->width(), 16.0 * 6);
    QCOMPARE(tips->height(), 16.0 * 4);

    QQuickItem *grid = b.find("grid");
    QQuickItem *fileGrid = b.find("fileGrid");
    QQuickItem *area = b.find("cellArea", b.cell("c"));
    const QPointF nearRight = area->mapFromItem(grid, QPointF(grid->width() - 10, 100));
    QMetaObject::invokeMethod(fileGrid, "placeTips", Q_ARG(QVariant, QVariant::fromValue(area)),
                              Q_ARG(QVariant, nearRight.x()), Q_ARG(QVariant, nearRight.y()));
    const QPointF mouse = area->mapToItem(fileGrid, nearRight);
    QCOMPARE(tips->x(), mouse.x() - tips->width());
    QCOMPARE(tips->y(), mouse.y());

    QTest::mouseMove(b.view(), QPoint(899, 599)); // away from every cell
    b.frame();
    QCOMPARE(b.widget->GetTips(), QString());
    QVERIFY(!tips->isVisible());
}

void TestZuFileViews::droppedFilesAreAdded()
{
    ShownBrowser b;
    QMimeData data;
    data.setUrls(b.sources({"x.txt", "y.txt"}));
    QVERIFY(b.drop(b.view(), data)); // taken by the widget that holds the view

    QCOMPARE(b.prompts->reports.size(), 1);
    QVERIFY(b.prompts->reports.at(0).endsWith("共成功：2个，失败：0个"));
    QTRY_COMPARE(b.cellNames(), (QStringList{"a", "d", "c", "e", "x", "y"}));
    QVERIFY(QFile::exists(b.root + "/x.txt") && QFile::exists(b.root + "/y.txt"));
}

ZU_QUICK_TEST_MAIN(TestZuFileViews)
#include "tst_zufileviews.moc"
