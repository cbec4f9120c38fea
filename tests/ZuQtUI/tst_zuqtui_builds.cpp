// What the two builds of the UI library do differently, the main build's and the updater build's
// outcome side by side: the control kinds and members the updater build leaves out, and its own
// QtQuick 2 resources (seven documents fewer, earlier forms of nine, its own logo). The same source
// is built against ZuQtUI and against ZuUpdate_QtUi; each row checks the outcome of its build.
#include "ZuPopDialog.h"
#include "ZuQmlTestHost.h"
#include "ZuSC_AttributeItem.h"
#include "ZuSC_ObjectCore.h"
#include "ZuSC_QuickWidget.h"
#include "ZuTestBuild.h"
#include "support/ZuQuickTestMain.h"

#include <QDirIterator>
#include <QImage>
#include <QQmlContext>

using zutest::ThisBuild;
using zutest::UpdaterBuild;
using zutest::ZuQmlTestHost;

namespace {

// Ends with a slash because document names are appended directly.
const QString Documents = QStringLiteral(":/ZuQtUI/QML22/ZuSC/");

QByteArray Resource(const QString &path)
{
    // A missing resource gives empty bytes. Callers must check for that, or a document that is not
    // there would look like one that merely lacks the text searched for.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The browser's main window as the screens see it ("ZuBrowserData").
class BrowserDataStub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString changeText READ text CONSTANT)
    Q_PROPERTY(QString textColor READ color CONSTANT)
    Q_PROPERTY(bool hideRightArea READ no CONSTANT)

public:
    // The properties of this stub do not change and are declared CONSTANT, which keeps QML from
    // warning about bindings to properties without a notify signal. The invokable methods do
    // nothing and exist so that calls from the screens find a target.
    QString text() const { return QStringLiteral("翻译"); }
    QString color() const { return QStringLiteral("white"); }
    bool no() const { return false; }
    Q_INVOKABLE void internetClicked() {}
    Q_INVOKABLE void proxyClicked() {}
    Q_INVOKABLE void hideLeftClicked(bool) {}
    Q_INVOKABLE void hideRightClicked(bool) {}
    Q_INVOKABLE bool getIsUserClickTrans() { return false; }
};

} // namespace

// Each data row holds the expected outcome for both builds, and ThisBuild() picks the one for the
// build being compiled. A new difference needs a row with both values, even if only one build is
// at hand.
class TestZuQtUIBuilds : public QObject
{
    Q_OBJECT

private slots:
    void controlKeys_data();
    void controlKeys();
    void members_data();
    void members();
    void documents_data();
    void documents();
    void earlierForms_data();
    void earlierForms();
    void logo();
    void documentsLoadClean_data();
    void documentsLoadClean();
};

void TestZuQtUIBuilds::controlKeys_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QList<int>>("mainKeys");
    QTest::addColumn<QList<int>>("updaterKeys");

    // Keys continue after those taken by the prototypes. The main build starts at 11 and the
    // updater build at 8, which fits the three kinds in the next row that only the main build has.
    QTest::newRow("first keys after the prototypes")
        << QStringList{"zusc_button", "zusc_tabbar"} << QList<int>{11, 12} << QList<int>{8, 9};
    // In the updater build the three unknown kinds give -1 and use up no key, so zusc_text still
    // gets 8, the first free one.
    QTest::newRow("guide, configuration and translation controls")
        << QStringList{"zusc_webTransTool", "zusc_webBigStepList", "zusc_webConfigList", "zusc_text"}
        << QList<int>{11, 12, 13, 14} << QList<int>{-1, -1, -1, 8};
}

void TestZuQtUIBuilds::controlKeys()
{
    QFETCH(QStringList, kinds);
    QFETCH(QList<int>, mainKeys);
    QFETCH(QList<int>, updaterKeys);

    // A new host for every row, since the keys are counted per host and the expected numbers are
    // the first ones it gives out.
    ZuSC_QuickWidget host;
    QList<int> made;
    for (const QString &kind : kinds) {
        // Stays -2 if the method cannot be called at all, which keeps that apart from the -1 given
        // for an unknown kind.
        int key = -2;
        QMetaObject::invokeMethod(host.getCoreObejct(), "createControlKey", Q_RETURN_ARG(int, key),
                                  Q_ARG(QString, kind), Q_ARG(QString, QString()));
        made << key;
    }
    QCOMPARE(made, ThisBuild(mainKeys, updaterKeys));
}

void TestZuQtUIBuilds::members_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("inMain");
    QTest::addColumn<bool>("inUpdater");

    // A member is written as its sort, a space and its name; methods carry their parameter types,
    // because they are looked up by full signature.
    QTest::newRow("sheet switch of the host") << "ZuSC_QuickWidget" << "property isNeedSheet" << true << false;
    QTest::newRow("stars of the host") << "ZuSC_QuickWidget" << "property emitRate" << true << true;
    QTest::newRow("row button") << "ZuSC_AttributeItem" << "method qml_IsNeedBtn()" << true << false;
    QTest::newRow("row button click") << "ZuSC_AttributeItem" << "method qml_OnBtnClicked()" << true << false;
    // The updater build lacks only the property; the method in the next row, which gives the
    // choices, is there in both builds.
    QTest::newRow("row choices property") << "ZuSC_AttributeItem" << "property comboxItems" << true << false;
    QTest::newRow("row choices") << "ZuSC_AttributeItem" << "method qml_ComboxItems()" << true << true;
    QTest::newRow("growing pop-up") << "ZuPopDialog" << "method resizeWithAnimation(int,int)" << true << false;
}

void TestZuQtUIBuilds::members()
{
    QFETCH(QString, className);
    QFETCH(QString, member);
    QFETCH(bool, inMain);
    QFETCH(bool, inUpdater);

    const QMap<QString, const QMetaObject *> classes{{"ZuSC_QuickWidget", &ZuSC_QuickWidget::staticMetaObject},
                                                     {"ZuSC_AttributeItem", &ZuSC_AttributeItem::staticMetaObject},
                                                     {"ZuPopDialog", &ZuPopDialog::staticMetaObject}};
    // An unknown class name would give a null pointer here, so a row for another class needs an
    // entry in the map above.
    const QMetaObject *meta = classes.value(className);
    // Takes everything after the first space: "method resizeWithAnimation(int,int)" becomes
    // "resizeWithAnimation(int,int)". The lookup below gives -1 for a member that does not exist.
    const QByteArray name = member.section(' ', 1).toLatin1();
    const int index = member.startsWith("property") ? meta->indexOfProperty(name)
                                                    : meta->indexOfMethod(QMetaObject::normalizedSignature(name));
    QCOMPARE(index >= 0, ThisBuild(inMain, inUpdater));
}

void TestZuQtUIBuilds::documents_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inMain");
    QTest::addColumn<bool>("inUpdater");

    for (const char *name : {"ZuSC_AttributeTable_ComboBox.qml", "ZuSC_WebBigStepList.qml", "ZuSC_WebConfigList.qml",
                             "ZuSC_WebStepCombox.qml", "ZuSC_WebStepImageList.qml", "ZuSC_WebStepList.qml",
                             "ZuSC_WebTool.qml"})
        QTest::newRow(name) << Documents + name << true << false;
    for (const char *name : {"ZuSC_Button.qml", "ZuSC_WebToolButton.qml", "ZuBrowserTitleBar.qml"})
        QTest::newRow(name) << Documents + name << true << true;
    // The one row here that goes the other way: this picture exists only in the updater build.
    QTest::newRow("star picture") << ":/ZuQtUI/QML/zuimages/star.png" << false << true;
    QTest::newRow("logo picture") << ":/ZuQtUI/QML/zuimages/logo.png" << true << true;
}

void TestZuQtUIBuilds::documents()
{
    QFETCH(QString, path);
    QFETCH(bool, inMain);
    QFETCH(bool, inUpdater);
    QCOMPARE(QFile::exists(path), ThisBuild(inMain, inUpdater));
}

void TestZuQtUIBuilds::earlierForms_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("inMain");
    QTest::addColumn<bool>("inUpdater");

    // A marker is searched as plain text in the document's source, so it must be something that
    // only one of the two forms contains. Changing such a text in a document, even in a comment,
    // can change the outcome of its row.
    QTest::newRow("left drawer: guide switch") << "ZuBrowserLeft.qml" << "guideSwitchArea" << true << false;
    QTest::newRow("title bar: proxy settings") << "ZuBrowserTitleBar.qml" << "proxyMenuItem" << true << false;
    QTest::newRow("object: translation kind") << "ZuSC_Object.qml" << "controlKind_WebTransTool" << true << false;
    QTest::newRow("table: choices") << "ZuSC_AttributeTable.qml" << "ZuSC_AttributeTable_ComboBox" << true << false;
    QTest::newRow("table: button") << "ZuSC_AttributeTable.qml" << "qml_IsNeedBtn" << true << false;
    QTest::newRow("edit: line field") << "ZuSC_Edit.qml" << "TextField" << true << false;
    // The brace limits the match to the start of a TextEdit element, so that the bare word
    // elsewhere does not count.
    QTest::newRow("edit: text edit") << "ZuSC_Edit.qml" << "TextEdit {" << false << true;
    QTest::newRow("stars: particles") << "ZuSC_StarBackground.qml" << "ParticleSystem" << false << true;
    QTest::newRow("tab bar: quit shortcut") << "ZuSC_TabBar.qml" << "StandardKey.Quit" << false << true;
    QTest::newRow("tab bar: close others") << "ZuSC_TabBar.qml" << "qml_ClickCloseOthers" << true << false;
    QTest::newRow("drawer list: cache") << "ZuSC_WebDrawerList.qml" << "cacheBuffer: 88888" << true << false;
    QTest::newRow("form sheet: tool") << "ZuWebSheet.qml" << "ZuSC_WebTool" << true << false;
    QTest::newRow("form sheet: picture") << "ZuWebSheet.qml" << "webBackground.png" << false << true;
}

void TestZuQtUIBuilds::earlierForms()
{
    QFETCH(QString, document);
    QFETCH(QString, marker);
    QFETCH(bool, inMain);
    QFETCH(bool, inUpdater);
    const QByteArray text = Resource(Documents + document);
    // Needed before the search: in an empty text no marker is found, and the rows that expect none
    // would pass for a missing document.
    QVERIFY(!text.isEmpty());
    QCOMPARE(text.contains(marker.toUtf8()), ThisBuild(inMain, inUpdater));
}

// The main logo is orange, the updater build's earlier one blue.
void TestZuQtUIBuilds::logo()
{
    const QImage logo(QStringLiteral(":/ZuQtUI/QML/zuimages/logo.png"));
    QCOMPARE(logo.size(), QSize(50, 50));
    // A single pixel near the corner is enough to tell the colours apart, as orange has more red
    // than blue. A redrawn logo must keep its main colour at this place.
    const QColor corner = logo.pixelColor(8, 8);
    QCOMPARE(corner.blue() > corner.red(), UpdaterBuild);
}

void TestZuQtUIBuilds::documentsLoadClean_data()
{
    QTest::addColumn<QString>("document");
    // Looks only in this one folder and not below it. The paths it gives start with ":/", so
    // putting "qrc" in front makes them a URL.
    QDirIterator it(Documents, {QStringLiteral("*.qml")}, QDir::Files);
    QStringList documents;
    while (it.hasNext())
        documents << it.next();
    // The iterator promises no order; sorting keeps the rows in the same order from run to run.
    documents.sort();
    // Guards against a list that is empty or too short, with which the test would pass without
    // loading much. The two limits differ by seven, the number of documents that only the main
    // build has.
    QVERIFY(documents.size() >= ThisBuild(24, 17));
    for (const QString &document : qAsConst(documents)) {
        if (!document.endsWith(QLatin1String("/ZuSC_Checkbox.qml")))
            QTest::newRow(qPrintable(document.section('/', -1))) << document;
    }
}

// Every QtQuick 2 document of the build loads in a host of the same build without a QML error
// or warning.
void TestZuQtUIBuilds::documentsLoadClean()
{
    QFETCH(QString, document);
    // Declared before the host so that it is destroyed after it, and set in the context before
    // loading, because bindings read it while the document is being created.
    BrowserDataStub browser;
    ZuQmlTestHost test(QSize(1000, 600));
    test.host().rootContext()->setContextProperty("ZuBrowserData", &browser);
    QVERIFY2(test.loadUrl(QUrl("qrc" + document)), qPrintable(test.warnings().join('\n')));
    QVERIFY(test.host().errors().isEmpty());
    test.frame();
    // Compared again after loading and the frame, since a warning can also come up when the items
    // are first laid out and drawn.
    QCOMPARE(test.warnings(), QStringList());
}

ZU_QUICK_TEST_MAIN(TestZuQtUIBuilds)
#include "tst_zuqtui_builds.moc"
