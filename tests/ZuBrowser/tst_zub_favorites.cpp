/*
 * Drives ZuBOFavoriteList, both through its C++ calls and through its loaded QML screen, and
 * checks that the two agree. Static helpers build folder lists, show the window at its dialog
 * size, and find screen items by object name or by visible text. A test that clicks needs the
 * window exposed first, since clicks are aimed at where a cell is drawn. Signal spies are set up
 * after the preparing calls, so that their counts cover just the step under test. Text typed or
 * clicked in the screen must come back through the window's own getters and signals.
 */
#include "ZuBOFavoriteList.h"
#include "ZuTestWarningCapture.h"

#include <QQuickItem>
#include <QtTest>

// The favourites window: its screen, the folders it owns, making and renaming folders, and OK
// offered only with a folder chosen.
class TestZuBFavorites : public QObject
{
    Q_OBJECT

private slots:
    void loadsWithoutWarnings();
    void createClickTwiceGivesTwoFolders();
    void renameSignalsOnlyRealChanges();
    void renamePerKeystrokeInTheScreen();
    void okNeedsASelectedFolder();
    void cancel();
    void setFavoritesOwnsTheFolders();

private:
    // The folders come back without a parent, so the caller must hand them to a window, which then
    // owns them. Each gets a fresh id, so folders with equal titles stay distinct.
    static QList<ZuBFavorites *> folders(const QStringList &titles)
    {
        QList<ZuBFavorites *> list;
        for (const QString &title : titles)
            list.append(new ZuBFavorites(title, QUuid::createUuid()));
        return list;
    }
    // An item of the screen by object name, also among the items views create for their rows.
    static QQuickItem *child(ZuBOFavoriteList &view, const char *name)
    {
        // Null means either that the screen has no root object or that no item has the name. The
        // rename test relies on the second case: no "renameField" means no row is being edited.
        return view.rootObject() ? findNamed(view.rootObject(), QLatin1String(name)) : nullptr;
    }
    // Searches depth first in two trees: the QObject children through findChild, then the visual
    // children through childItems. Rows made by a view may hang only in the visual tree, so
    // findChild alone could miss an item such as the rename field.
    static QQuickItem *findNamed(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        if (auto *found = item->findChild<QQuickItem *>(name))
            return found;
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *child : children) {
            if (QQuickItem *found = findNamed(child, name))
                return found;
        }
        return nullptr;
    }
    static void showAtDialogSize(ZuBOFavoriteList &view)
    {
        // The size is set before the window is shown, so the first layout already has it.
        // loadsWithoutWarnings compares against the same 461 and 325.
        view.resize(461, 325);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // Clicks the visible cell that shows a folder's title.
    static void clickFolder(ZuBOFavoriteList &view, const QString &title)
    {
        QQuickItem *table = child(view, "folderTable");
        QVERIFY(table);
        QQuickItem *cell = nullptr;
        // Rows may be created some time after the window appears, so the search is repeated until
        // a cell turns up. The assignment inside the condition keeps the cell that the last try
        // found.
        QTRY_VERIFY((cell = findCell(table, title)));
        // The click goes to the middle of the cell in scene coordinates, which in a QQuickView are
        // also the window's coordinates.
        const QPointF centre = cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    // The visible text cell showing title, among the items drawn inside the table.
    static QQuickItem *findCell(QQuickItem *item, const QString &title)
    {
        // An invisible item hides its children too, so the whole branch is dropped here.
        if (!item->isVisible())
            return nullptr;
        // The class name is compared by its beginning because QML can append a suffix to it. The
        // same prefix also takes in QQuickTextInput and QQuickTextEdit. Items without width are
        // passed over, as there is nothing to click.
        if (QByteArray(item->metaObject()->className()).startsWith("QQuickText") && item->width() > 0
            && item->property("text").toString() == title)
            return item;
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *child : children) {
            if (QQuickItem *found = findCell(child, title))
                return found;
        }
        return nullptr;
    }
};

void TestZuBFavorites::loadsWithoutWarnings()
{
    // Made before the window, so that warnings given while the QML is loading are caught as well.
    zutest::ZuTestWarningCapture warnings;
    ZuBOFavoriteList view;
    // The markup in the title must reach the field as plain characters: the check below expects
    // the tags unchanged.
    view.setWebTitle(QStringLiteral("商品 <b>1</b>"));
    view.setWebUrl(QStringLiteral("http://shop.example/item?id=1"));
    view.setFavorites(folders({QStringLiteral("日本购物"), QStringLiteral("书店")}));
    QSignalSpy size(&view, &ZuBOFavoriteList::sizeChanged);
    showAtDialogSize(view);
    QCOMPARE(view.status(), QQuickView::Ready);
    QVERIFY(size.count() >= 1);
    QCOMPARE(view.zuWidth(), 461);
    QCOMPARE(view.zuHeight(), 325);
    // The root item has to follow the window's size; a root with a fixed size of its own would
    // fail here.
    QCOMPARE(view.rootObject()->width(), 461.0);
    QCOMPARE(child(view, "titleField")->property("text").toString(), QStringLiteral("商品 <b>1</b>"));
    QCOMPARE(child(view, "urlField")->property("text").toString(), QStringLiteral("http://shop.example/item?id=1"));
    QCOMPARE(child(view, "folderTable")->property("rowCount").toInt(), 2);
    // Gives the event loop time to run, so that warnings from delayed bindings or layouts arrive
    // before the list is checked.
    QTest::qWait(50);
    QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join(QLatin1Char('\n'))));
}

// New folders share one default title, so the id is what tells them apart. Each call adds one
// folder and signals once.
void TestZuBFavorites::createClickTwiceGivesTwoFolders()
{
    ZuBOFavoriteList view;
    QSignalSpy changed(&view, &ZuBOFavoriteList::favoriteChanged);
    view.createClick();
    view.createClick();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(view.favoriteCount(), 2);
    QCOMPARE(view.favoriteAt(0)->title(), QStringLiteral("新建文件夹"));
    QCOMPARE(view.favoriteAt(1)->title(), QStringLiteral("新建文件夹"));
    QVERIFY(!view.favoriteAt(0)->id().isNull());
    QVERIFY(view.favoriteAt(0)->id() != view.favoriteAt(1)->id());
    // The window is the parent of a folder it makes itself, just as it is for folders passed to
    // setFavorites.
    QCOMPARE(view.favoriteAt(0)->parent(), &view);

    // The screen's button does the same and selects the new folder.
    showAtDialogSize(view);
    QQuickItem *button = child(view, "newFolderButton");
    QVERIFY(button);
    // Emits the button's signal directly, without a mouse event, so the test does not depend on
    // where the button lies.
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
    QCOMPARE(view.favoriteCount(), 3);
    // Rows count from 0: two folders came from createClick and one from the button, so the new one
    // is row 2 of 3.
    QCOMPARE(child(view, "folderTable")->property("currentRow").toInt(), 2);
    QCOMPARE(child(view, "folderTable")->property("rowCount").toInt(), 3);
}

// A rename signals only when the title differs from the stored one, on the window and on the
// folder alike.
void TestZuBFavorites::renameSignalsOnlyRealChanges()
{
    ZuBOFavoriteList view;
    view.setFavorites(folders({QStringLiteral("A"), QStringLiteral("B")}));
    QSignalSpy changed(&view, &ZuBOFavoriteList::favoriteChanged);
    QSignalSpy folderChanged(view.favoriteAt(1), &ZuBFavorites::titleChanged);

    // One call per keystroke, as the rename field makes them.
    const QStringList keystrokes = {"B", "Bo", "Boo", "Boo", "Bo", "bo", "bo"};
    for (const QString &text : keystrokes)
        view.rename(text, 1);
    // Starting from "B", the changes are "Bo", "Boo", "Bo" and "bo", which makes 4. The first "B",
    // the second "Boo" and the last "bo" repeat the stored title. The comparison is
    // case-sensitive, or "Bo" to "bo" would not count.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(folderChanged.count(), 4);
    QCOMPARE(view.favoriteAt(1)->title(), QStringLiteral("bo"));
    QCOMPARE(view.favoriteAt(0)->title(), QStringLiteral("A"));

    // With two folders the valid rows are 0 and 1. A row just past the end or below zero is
    // ignored without a signal.
    view.rename(QStringLiteral("x"), 2);
    view.rename(QStringLiteral("x"), -1);
    QCOMPARE(changed.count(), 4);
}

void TestZuBFavorites::renamePerKeystrokeInTheScreen()
{
    zutest::ZuTestWarningCapture warnings;
    ZuBOFavoriteList view;
    view.setFavorites(folders({QStringLiteral("A"), QStringLiteral("B")}));
    showAtDialogSize(view);
    QQuickItem *table = child(view, "folderTable");

    // A first click selects the row, a second one on the current row opens its editor.
    clickFolder(view, QStringLiteral("B"));
    QTRY_COMPARE(table->property("currentRow").toInt(), 1);
    QVERIFY(!child(view, "renameField"));
    clickFolder(view, QStringLiteral("B"));
    QTRY_VERIFY(child(view, "renameField"));
    QQuickItem *field = child(view, "renameField");
    QTRY_VERIFY(field->hasActiveFocus());

    QSignalSpy changed(&view, &ZuBOFavoriteList::favoriteChanged);
    // Puts the cursor behind the text, wherever the editor left it, so that the typed letters are
    // appended.
    QTest::keyClick(&view, Qt::Key_End);
    QTest::keyClick(&view, 'x');
    QTest::keyClick(&view, 'y');
    QTest::keyClick(&view, Qt::Key_Backspace);
    // The title goes "Bx", "Bxy", "Bx": three edits, three signals. Deleting a letter counts like
    // typing one.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(view.favoriteAt(1)->title(), QStringLiteral("Bx"));
    // The editor stays open while typing.
    QCOMPARE(child(view, "renameField"), field);
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_VERIFY(!child(view, "renameField"));
    // Return just closes the editor. The title was already stored with the last keystroke, so no
    // further signal comes.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(view.favoriteAt(0)->title(), QStringLiteral("A"));
    QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join(QLatin1Char('\n'))));
}

void TestZuBFavorites::okNeedsASelectedFolder()
{
    ZuBOFavoriteList view;
    view.setWebTitle(QStringLiteral("t"));
    view.setWebUrl(QStringLiteral("http://u/"));
    view.setFavorites(folders({QStringLiteral("A"), QStringLiteral("B")}));
    showAtDialogSize(view);
    QQuickItem *ok = child(view, "okButton");
    QVERIFY(ok);
    QCOMPARE(ok->property("enabled").toBool(), false);

    // The window refuses a confirmation without a folder.
    QSignalSpy okClicked(&view, &ZuBOFavoriteList::okClicked);
    // Rows -1 and 2 lie on either side of the valid 0 and 1. Both are refused by the window
    // itself, whatever state the button is in, and currRow keeps its -1.
    view.okClick(QStringLiteral("t"), QStringLiteral("http://u/"), -1);
    view.okClick(QStringLiteral("t"), QStringLiteral("http://u/"), 2);
    QCOMPARE(okClicked.count(), 0);
    QCOMPARE(view.currRow(), -1);

    clickFolder(view, QStringLiteral("B"));
    QTRY_COMPARE(ok->property("enabled").toBool(), true);
    QQuickItem *titleField = child(view, "titleField");
    // Changes the field as a user would, without calling setWebTitle, so the new title can reach
    // the window only through OK.
    titleField->setProperty("text", QStringLiteral("新标题"));
    QSignalSpy title(&view, &ZuBOFavoriteList::titleChanged);
    QSignalSpy url(&view, &ZuBOFavoriteList::urlChanged);
    QVERIFY(QMetaObject::invokeMethod(ok, "clicked"));
    QCOMPARE(okClicked.count(), 1);
    QCOMPARE(title.count(), 1);
    QCOMPARE(url.count(), 1);
    QCOMPARE(view.currRow(), 1);
    QCOMPARE(view.webTitle(), QStringLiteral("新标题"));
    QCOMPARE(view.webUrl(), QStringLiteral("http://u/"));

    // A replaced list (even as long as the old one) leaves no folder chosen.
    view.setFavorites(folders({QStringLiteral("C"), QStringLiteral("D")}));
    QTRY_COMPARE(child(view, "folderTable")->property("rowCount").toInt(), 2);
    QCOMPARE(child(view, "folderTable")->property("currentRow").toInt(), -1);
    QCOMPARE(ok->property("enabled").toBool(), false);
}

void TestZuBFavorites::cancel()
{
    ZuBOFavoriteList view;
    QSignalSpy cancelled(&view, &ZuBOFavoriteList::cancelClicked);
    showAtDialogSize(view);
    QVERIFY(QMetaObject::invokeMethod(child(view, "cancelButton"), "clicked"));
    QCOMPARE(cancelled.count(), 1);
}

// Ownership over two calls: a folder in both lists survives, one missing from the second list is
// deleted, and the window's end deletes the rest. The QPointers turn null when their folder is
// destroyed, which makes each deletion visible.
void TestZuBFavorites::setFavoritesOwnsTheFolders()
{
    QPointer<ZuBFavorites> kept;
    QPointer<ZuBFavorites> replaced;
    {
        ZuBOFavoriteList view;
        QList<ZuBFavorites *> first = folders({QStringLiteral("A"), QStringLiteral("B")});
        replaced = first.at(0);
        kept = first.at(1);
        view.setFavorites(first);
        QCOMPARE(kept->parent(), &view);
        QSignalSpy changed(&view, &ZuBOFavoriteList::favoriteChanged);
        view.setFavorites({kept.data(), new ZuBFavorites(QStringLiteral("C"), QUuid::createUuid())});
        QCOMPARE(changed.count(), 1);
        // No event loop runs between the call and this check, so the folder must be deleted within
        // setFavorites and not later.
        QVERIFY(replaced.isNull());
        QVERIFY(!kept.isNull());
        QCOMPARE(view.favoriteCount(), 2);
        QCOMPARE(view.favoriteAt(1)->parent(), &view);
        // A row outside the list gives null instead of a folder.
        QCOMPARE(view.favoriteAt(5), nullptr);
    }
    QVERIFY(kept.isNull());
}

QTEST_MAIN(TestZuBFavorites)
#include "tst_zub_favorites.moc"
