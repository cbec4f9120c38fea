/*
 * Tests the edit, container, image and button controls, calling some directly in C++ and placing
 * others in small QML scenes. In a scene, input goes to the QML items, and the effect is checked
 * on the C++ control through its signals and getters; program calls are checked the other way
 * round, on the item. Edit signals are gathered as a string of letters, so one comparison covers
 * both their number and their order. The input tests on QML scenes end by requiring that no
 * warnings were logged.
 */
#include "ZuQmlTestHost.h"
#include "ZuQuickTestMain.h"
#include "ZuSC_Button.h"
#include "ZuSC_Container.h"
#include "ZuSC_Edit.h"
#include "ZuSC_Image.h"

#include <QPointer>
#include <QWidget>

using zutest::ZuQmlTestHost;

namespace {

// Records the edit control's signals as letters: U textChangedByUser, T qml_textChanged,
// R returnClicked.
class EditRecorder
{
public:
    // The lambdas capture this without a context object, so the connections last as long as the
    // edit. The recorder must therefore stay in place and alive while the edit can still emit.
    explicit EditRecorder(ZuSC_Edit *edit)
    {
        QObject::connect(edit, &ZuSC_Edit::textChangedByUser, [this] { seen += 'U'; });
        QObject::connect(edit, &ZuSC_Edit::qml_textChanged, [this] { seen += 'T'; });
        QObject::connect(edit, &ZuSC_Edit::returnClicked, [this] { seen += 'R'; });
    }
    // Letters are appended and never reset, so the string covers everything since construction.
    QString seen;
};

// Only the file name is compared, which keeps the checks independent of how the relative image
// path is resolved.
QString pictureOf(ZuQmlTestHost &test, QQuickItem *button)
{
    return test.find("buttonImage", button)->property("source").toUrl().fileName();
}

} // namespace

// Each test builds its own controls or host, so none depends on what another left behind.
class TestZuSCBasicControls : public QObject
{
    Q_OBJECT

private slots:
    void editText_data();
    void editText();
    void editTypedInQml();
    void containerKeepsWidgetOnItem();
    void imageBrowsing_data();
    void imageBrowsing();
    void imageInQml();
    void buttonInQml();
    void onlyElementButton();
};

void TestZuSCBasicControls::editText_data()
{
    QTest::addColumn<bool>("fromProgram");
    QTest::addColumn<bool>("flag"); // line editor from QML, byUser from the program
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expectedSignals");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain editor keeps breaks") << false << false << "" << "ab\ncd" << "T" << "ab\ncd";
    // Setting equal text is silent, whether it comes from QML or from the program.
    QTest::newRow("plain editor, equal text") << false << false << "x" << "x" << "" << "x";
    QTest::newRow("line editor, a letter") << false << true << "" << "a" << "UT" << "a";
    // The line editor takes the break out before comparing: "abc\n" becomes "abc", equal to the
    // start, so only R is left.
    QTest::newRow("line editor, Return") << false << true << "abc" << "abc\n" << "R" << "abc";
    QTest::newRow("line editor, new text and Return") << false << true << "ab" << "abc\n" << "UTR" << "abc";
    // A break in the middle also counts as Return. The parts are joined to "ab", and R comes after
    // the text signals.
    QTest::newRow("line editor, break inside") << false << true << "" << "a\nb" << "UTR" << "ab";
    // Here and in the next row the break is the very first character, and then no Return is
    // reported.
    QTest::newRow("line editor, only a break") << false << true << "" << "\n" << "" << "";
    QTest::newRow("line editor, leading break") << false << true << "ab" << "\nab" << "" << "ab";
    QTest::newRow("program, equal text") << true << true << "x" << "x" << "" << "x";
    // With byUser false, T is still emitted so that the field can update, but U is left out.
    QTest::newRow("program, not by user") << true << false << "x" << "y" << "T" << "y";
    QTest::newRow("program, by user") << true << true << "x" << "y" << "UT" << "y";
}

void TestZuSCBasicControls::editText()
{
    QFETCH(bool, fromProgram);
    QFETCH(bool, flag);
    QFETCH(QString, start);
    QFETCH(QString, input);
    QFETCH(QString, expectedSignals);
    QFETCH(QString, text);

    ZuSC_Edit edit(11);
    // The start text is set before the recorder is attached, so its own signals do not appear in
    // the result.
    edit.setText(start, false);
    EditRecorder recorder(&edit);
    if (fromProgram)
        edit.setText(input, flag);
    else
        edit.qml_SetText(input, flag);
    QCOMPARE(recorder.seen, expectedSignals);
    QCOMPARE(edit.getText(), text);
}

void TestZuSCBasicControls::editTypedInQml()
{
    ZuQmlTestHost test;
    QVERIFY(test.load(R"(
        import QtQuick 2.2
        Column {
            ZuSC_Edit { objectName: "address"; controlName: "webEdit"; width: 300; height: 28; edit_LineEdit: true }
            ZuSC_Edit { objectName: "empty"; controlName: "emptyEdit"; width: 300; height: 28; edit_LineEdit: true }
        })"));
    auto *edit = test.control<ZuSC_Edit>("webEdit");
    EditRecorder recorder(edit);

    QQuickItem *address = test.find("address");
    test.click(test.find("editFocusArea", address));
    test.keyClicks("abc");
    test.key(Qt::Key_Return);
    // Each of the three letters gives "UT" and Return adds one "R", which makes "UTUTUTR".
    QCOMPARE(recorder.seen, QString("UTUTUTR"));
    QCOMPARE(edit->getText(), QString("abc"));
    // The item's width has been passed on to the C++ control.
    QCOMPARE(edit->getWidth(), 300);

    // The program's text shows in the field.
    edit->setText("http://shop.example/", false);
    QCOMPARE(test.find("editField", address)->property("text").toString(), QString("http://shop.example/"));

    auto *empty = test.control<ZuSC_Edit>("emptyEdit");
    EditRecorder emptyRecorder(empty);
    test.click(test.find("editFocusArea", test.find("empty")));
    test.key(Qt::Key_Return);
    // Return in an empty field reports nothing, in line with the "only a break" data row.
    QCOMPARE(emptyRecorder.seen, QString());
    QCOMPARE(test.warnings(), QStringList());
}

void TestZuSCBasicControls::containerKeepsWidgetOnItem()
{
    ZuSC_Container container(11);
    auto before = std::make_unique<QWidget>();
    container.setWidget(before.get());
    // Until the first resize the container has only a null rectangle.
    QCOMPARE(container.getRect(), QRect());

    container.qml_Resize(10, 20, 100, 50);
    QCOMPARE(before->geometry(), QRect(10, 20, 100, 50));
    QWidget after;
    // The new widget takes over the last known rectangle at once, without another resize.
    container.setWidget(&after);
    QCOMPARE(after.geometry(), QRect(10, 20, 100, 50));

    // A widget the caller deleted is forgotten.
    QWidget *gone = new QWidget;
    container.setWidget(gone);
    delete gone;
    // A resize after the deletion must not touch the dead widget, and getWidget then gives
    // nullptr.
    container.qml_Resize(1, 2, 3, 4);
    QCOMPARE(container.getWidget(), nullptr);

    // In QML the rectangle follows the item, less its margins.
    ZuQmlTestHost test;
    QVERIFY(test.load(R"(
        import QtQuick 2.2
        Item {
            ZuSC_Container { objectName: "box"; controlName: "box"; x: 10; y: 20; width: 102; height: 52 }
        })"));
    auto *box = test.control<ZuSC_Container>("box");
    QWidget widget;
    box->setWidget(&widget);
    // The margin is 1 on each side: position 10, 20 becomes 11, 21 and size 102 by 52 becomes 100
    // by 50.
    QCOMPARE(widget.geometry(), QRect(11, 21, 100, 50));
    // Moving the item alone must move the widget, and without running a frame first.
    test.find("box")->setX(40);
    QCOMPARE(widget.geometry(), QRect(41, 21, 100, 50));
}

void TestZuSCBasicControls::imageBrowsing_data()
{
    QTest::addColumn<bool>("canBrowser");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("emitted");

    QTest::newRow("browsing allowed") << true << "/pictures/a.png" << 1;
    QTest::newRow("browsing not allowed") << false << "/pictures/a.png" << 0;
    // An empty path blocks the signal even though browsing is allowed.
    QTest::newRow("no path") << true << "" << 0;
}

void TestZuSCBasicControls::imageBrowsing()
{
    QFETCH(bool, canBrowser);
    QFETCH(QString, path);
    QFETCH(int, emitted);

    ZuSC_Image image(11);
    // The URL is what gets displayed, while the separate path string is what browserImage hands to
    // its receiver.
    image.setImagePath(QUrl::fromLocalFile("/pictures/a.png"), path);
    image.setCanBrowser(canBrowser);
    QSignalSpy browse(&image, &ZuSC_Image::browserImage);
    image.browserThisImage();
    QCOMPARE(browse.count(), emitted);
    // The signal's argument can be read only if a signal was recorded; at(0) on an empty spy would
    // be out of range.
    if (emitted)
        QCOMPARE(browse.at(0).at(0).toString(), path);
}

void TestZuSCBasicControls::imageInQml()
{
    ZuQmlTestHost test;
    QVERIFY(test.load(R"(
        import QtQuick 2.2
        Item { ZuSC_Image { objectName: "picture"; controlName: "picture"; width: 50; height: 50 } }
        )"));
    auto *image = test.control<ZuSC_Image>("picture");
    QSignalSpy changed(image, &ZuSC_Image::imagePathChanged);
    const QUrl url("qrc:/ZuQtUI/QML/zuimages/logo.png");
    image->setImagePath(url, "logo");
    // The same URL with another path is ignored as a whole: there is no second signal, and the
    // path stays "logo".
    image->setImagePath(url, "other");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(image->getImagePath(), QString("logo"));
    QCOMPARE(test.find("image")->property("source").toUrl(), url);

    image->setCanBrowser(true);
    QSignalSpy browse(image, &ZuSC_Image::browserImage);
    test.click(test.find("imageMouseArea"));
    QCOMPARE(browse.count(), 1);
    QCOMPARE(test.warnings(), QStringList());
}

void TestZuSCBasicControls::buttonInQml()
{
    ZuQmlTestHost test;
    QVERIFY(test.load(R"(
        import QtQuick 2.2
        Row {
            ZuSC_Button {
                objectName: "pictured"; controlName: "back"; width: 32; height: 27
                button_UseImage: true
                button_Image: "../../QML/zuimages/back_button_normal.png"
                button_HoverImage: "../../QML/zuimages/back_button_hover.png"
                button_PressImage: "../../QML/zuimages/back_button_press.png"
            }
            ZuSC_Button { objectName: "captioned"; controlName: "forum"; width: 60; height: 35; button_Text.text: "论坛" }
        })"));
    QQuickItem *pictured = test.find("pictured");
    QQuickItem *area = test.find("buttonMouseArea", pictured);
    QCOMPARE(pictureOf(test, pictured), QString("back_button_normal.png"));
    test.moveTo(area);
    QCOMPARE(pictureOf(test, pictured), QString("back_button_hover.png"));
    // The button is only pressed here and released further down, so that the pressed picture can
    // be checked in between.
    test.press(area);
    QCOMPARE(pictureOf(test, pictured), QString("back_button_press.png"));
    QSignalSpy clicked(test.control<ZuSC_Button>("back"), &ZuSC_Button::clicked);
    // The release must land on the same button to count as a click. The point 16, 13 is about the
    // middle of its 32 by 27 area, mapped to scene coordinates.
    QTest::mouseRelease(&test.host(), Qt::LeftButton, Qt::NoModifier, area->mapToScene({16, 13}).toPoint());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(pictureOf(test, pictured), QString("back_button_press.png")); // until the mouse leaves
    test.moveTo(test.find("captioned"));
    QCOMPARE(pictureOf(test, pictured), QString("back_button_normal.png"));

    // A captioned button shows its hover mark instead.
    QQuickItem *captioned = test.find("captioned");
    QObject *mark = captioned->property("button_Mark").value<QObject *>();
    // The pointer has rested on this button since the last move, so its mark is fully visible;
    // moving away takes the opacity to 0.
    QCOMPARE(mark->property("opacity").toReal(), 1.0);
    test.moveTo(pictured);
    QCOMPARE(mark->property("opacity").toReal(), 0.0);
    QCOMPARE(test.warnings(), QStringList());
}

void TestZuSCBasicControls::onlyElementButton()
{
    ZuQmlTestHost test;
    QVERIFY(test.load(R"(
        import QtQuick 2.2
        Item {
            property int clicks: 0
            ZuSC_Button { objectName: "element"; onlyElement: true; width: 20; height: 20; onClicked: parent.clicks++ }
        })"));
    QQuickItem *element = test.find("element");
    // With onlyElement set, the button gets no control key and no C++ control is found for it, yet
    // its QML clicked signal still works.
    QCOMPARE(element->property("controlKey").toInt(), 0);
    QCOMPARE(test.getControlByKey(11), nullptr);
    test.click(test.find("buttonMouseArea", element));
    // The handler in the document counts on the root item, so one click takes clicks from 0 to 1.
    QCOMPARE(test.root()->property("clicks").toInt(), 1);
    QCOMPARE(test.warnings(), QStringList());
}

ZU_QUICK_TEST_MAIN(TestZuSCBasicControls)
#include "tst_zusc_basiccontrols.moc"
