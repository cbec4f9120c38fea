/*
 * Sends real commands over loopback TCP to a browser window and checks which replies open a notice
 * dialog, which are acknowledged, and what the dialog shows. Each ask carries the description of
 * its own reply: the server's handler builds that reply and the client emits it to the window. The
 * window kit answers the dialogs, and its callback records their sizes and lets a test look at the
 * view while the dialog is up. The server, the window and the two clients live for the whole run,
 * so cleanup() has to bring recorded state and open connections back to zero between tests.
 */
#include "CommandTestServer.h"
#include "ZuBNoticeView.h"
#include "ZuBQMLDialog.h"
#include "ZuBTestFolder.h"
#include "ZuBTestWebServer.h"
#include "ZuBWindowKit.h"
#include "ZuBrowser.h"

#include "FBase_Command.h"
#include "FCommand.h"
#include "FCommandDealer.h"
#include "FTcpClient.h"
#include "FTcpClientManger.h"

#include <QFile>
#include <QQuickItem>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

// Both sides depend on this id: NoticeHandler reports it as the command it deals with, and ask()
// puts it in the header of what the client sends. The reply goes out under a different id, the one
// in "replyId".
const unsigned char AskId = 9;

// Answers a client's ask with the command the ask describes: id, right code and state from
// "replyId", "replyRight" and "replyState", and every other variable of the ask.
class NoticeHandler : public FBase_Command
{
public:
    unsigned char GetCommandID() const override { return AskId; }
    void DealCommand(FCommand &ask, FCommandDealer *dealer) override
    {
        FCommand reply(uchar(ask.GetVar(QStringLiteral("replyId")).toInt()),
                       uchar(ask.GetVar(QStringLiteral("replyRight")).toInt()),
                       uchar(ask.GetVar(QStringLiteral("replyState")).toInt()));
        const QMap<QString, QByteArray> &vars = ask.GetVars();
        for (auto var = vars.cbegin(); var != vars.cend(); ++var) {
            // The reply variables have already gone into the header, so they are dropped here.
            // What remains, such as "mainQML", "widthQML" and "hasQML", reaches the window exactly
            // as the test wrote it.
            if (!var.key().startsWith(QLatin1String("reply")))
                reply.AddVar(var.key(), var.value());
        }
        dealer->AddCommand(reply);
    }
    FBase_Command *Clone() const override { return new NoticeHandler(*this); }
};

std::unique_ptr<FCommandDealer> noticeDealer()
{
    auto dealer = std::make_unique<FCommandDealer>();
    dealer->AddCommandDealers(new NoticeHandler);
    return dealer;
}

// An ask for a notice command: the reply's header, and "hasQML" (left out when empty).
FCommand ask(int id, int right, int state, const QByteArray &hasQml)
{
    FCommand command(AskId, 0, 0);
    command.AddVar(QStringLiteral("replyId"), QByteArray::number(id));
    command.AddVar(QStringLiteral("replyRight"), QByteArray::number(right));
    command.AddVar(QStringLiteral("replyState"), QByteArray::number(state));
    // The test is for null, not for empty: a default QByteArray() leaves the variable out, while
    // QByteArray("0") is sent. The "hasQML missing" row depends on this difference.
    if (!hasQml.isNull())
        command.AddVar(QStringLiteral("hasQML"), hasQml);
    return command;
}

const QByteArray PlainNotice = "import QtQuick 2.0\nRectangle { objectName: \"notice\"; color: \"red\" }\n";

} // namespace

class TestNotice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void notices_data();
    void notices();
    void otherClientIgnored();
    void unloadableNoticeShownEmpty();
    void noticeReachesNoNetwork();
    void sizesBounded_data();
    void sizesBounded();
    void cleanupTestCase();

private:
    // Sends the ask over the named client and waits until its reply has reached the window.
    void deliver(const QString &clientName, const FCommand &command);

    std::unique_ptr<ZuBTestFolder> m_folder;
    std::unique_ptr<ZuBWindowKit> m_kit;
    std::unique_ptr<ZuBrowser> m_window;
    std::unique_ptr<CommandTestServer> m_server;
    // One entry for each dialog the kit answered, taken before m_onDialog runs. Its length
    // therefore also tells how many dialogs came up since the last cleanup().
    QList<QSize> m_dialogSizes;
    // Set by a test that wants to inspect the view while its dialog is being answered. These
    // callbacks capture the test's locals by reference, so they must not outlive the test;
    // cleanup() empties the slot.
    std::function<void(QDialog &, QObject *)> m_onDialog;
};

void TestNotice::initTestCase()
{
    // The old folder goes first: it puts back the working folder it found, which must not undo
    // the new one.
    m_folder.reset();
    m_folder = std::make_unique<ZuBTestFolder>();
    m_kit = std::make_unique<ZuBWindowKit>(*m_folder);
    m_window = m_kit->makeWindow();
    // Set once for the whole run, this callback looks up m_onDialog anew for each dialog. Tests
    // can therefore swap their own inspection in and out without touching the kit.
    m_kit->answer = [this](QDialog &dialog, QObject *content) {
        m_dialogSizes << dialog.size();
        if (m_onDialog)
            m_onDialog(dialog, content);
        return int(QDialog::Accepted);
    };
    m_server = std::make_unique<CommandTestServer>(noticeDealer());
    QVERIFY(m_server->isRunning());
    // Both clients talk to the same server and are connected to the same slot of the window.
    // Nothing in the wiring separates them, so the window itself must tell "client" from "other",
    // which is what otherClientIgnored() checks.
    for (const QString &name : {QStringLiteral("client"), QStringLiteral("other")}) {
        FTcpClient *client = FTcpClientManger::GetTcpClient(name);
        client->InitTcpClient(QStringLiteral("127.0.0.1"), m_server->port());
        connect(client, &FTcpClient::RecvCommand, m_window.get(), &ZuBrowser::RecvCommand);
    }
}

void TestNotice::cleanup()
{
    m_kit->shown.clear();
    m_dialogSizes.clear();
    // The callback refers to locals of the test that just ended, so a dialog opened later must not
    // reach it.
    m_onDialog = nullptr;
    // Lets any connection left open by an unacknowledged reply go.
    for (const QString &name : {QStringLiteral("client"), QStringLiteral("other")})
        FTcpClientManger::GetTcpClient(name)->ReceivedCommand();
    // The tests compare the connection count with exact values. Waiting for zero here means a
    // count of 1 in the next test can only be that test's own connection.
    QTRY_COMPARE(m_server->connectCount(), 0);
}

void TestNotice::cleanupTestCase()
{
    // The window goes before the server it receives replies from. Its destruction also breaks the
    // signal connections made in initTestCase(), so a late reply finds no receiver.
    m_window.reset();
    m_server.reset();
}

void TestNotice::deliver(const QString &clientName, const FCommand &command)
{
    FTcpClient *client = FTcpClientManger::GetTcpClient(clientName);
    // The spy has to exist before the command is sent, or a quick reply could be missed and the
    // wait below would time out. A failed check in this helper leaves only the helper; the calling
    // test goes on to its own checks.
    QSignalSpy received(client, &FTcpClient::RecvCommand);
    QVERIFY(client->SendCommand(command, true));
    QTRY_COMPARE(received.count(), 1);
    // The window shows a notice once control is back in the event loop.
    QCoreApplication::processEvents();
}

void TestNotice::notices_data()
{
    // The last two columns are separate on purpose. A reply with state 1 or without a usable
    // "hasQML" is acknowledged but opens nothing, while a reply with id 3 or right 2 is neither
    // acknowledged nor shown.
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("hasQml");
    QTest::addColumn<bool>("acknowledged");
    QTest::addColumn<bool>("shown");

    QTest::newRow("notice") << 0 << 0 << 0 << QByteArray("1") << true << true;
    QTest::newRow("hasQML 0") << 0 << 0 << 0 << QByteArray("0") << true << false;
    QTest::newRow("hasQML missing") << 0 << 0 << 0 << QByteArray() << true << false;
    QTest::newRow("hasQML not a number") << 0 << 0 << 0 << QByteArray("yes") << true << false;
    QTest::newRow("state 1") << 0 << 0 << 1 << QByteArray("1") << true << false;
    QTest::newRow("id 3") << 3 << 0 << 0 << QByteArray("1") << false << false;
    QTest::newRow("right 2") << 0 << 2 << 0 << QByteArray("1") << false << false;
}

void TestNotice::notices()
{
    QFETCH(int, id);
    QFETCH(int, right);
    QFETCH(int, state);
    QFETCH(QByteArray, hasQml);
    QFETCH(bool, acknowledged);
    QFETCH(bool, shown);

    const QString noticeFile = m_folder->workFile(QStringLiteral("main.qml"));
    // An empty file takes the place of whatever the previous row left. Rows that show nothing can
    // then check that it is still empty, and the temporary QFile closes at the end of its
    // statement, before the window may write there.
    QFile::remove(noticeFile);
    QVERIFY(QFile(noticeFile).open(QIODevice::WriteOnly));
    // The row's name is appended as a QML comment, which makes the expected content differ from
    // row to row without changing what is drawn.
    const QByteArray document = PlainNotice + "// " + QTest::currentDataTag() + '\n';
    QString rootName;
    // A failed check inside this callback returns from the callback alone. rootName then stays
    // empty, and the comparison with "notice" further down reports the failure.
    m_onDialog = [&](QDialog &, QObject *content) {
        auto *view = qobject_cast<ZuBNoticeView *>(content);
        QVERIFY(view);
        QTRY_VERIFY(view->isSettled());
        QVERIFY(view->rootObject());
        rootName = view->rootObject()->objectName();
    };

    FCommand command = ask(id, right, state, hasQml);
    command.AddVar(QStringLiteral("mainQML"), document);
    command.AddVar(QStringLiteral("widthQML"), QByteArray("320"));
    command.AddVar(QStringLiteral("heightQML"), QByteArray("240"));
    deliver(QStringLiteral("client"), command);

    if (acknowledged) {
        QTRY_COMPARE(m_server->connectCount(), 0);
    } else {
        // The reply is handled, and the connection still waits for its acknowledgement.
        QCoreApplication::processEvents();
        // A count of exactly 1 shows that the connection is still open because the window did not
        // acknowledge. cleanup() later closes it by acknowledging in the window's place.
        QCOMPARE(m_server->connectCount(), 1);
    }
    if (shown) {
        QTRY_COMPARE(m_kit->shown, QStringList{QStringLiteral("ZuBNoticeView")});
        QCOMPARE(rootName, QStringLiteral("notice"));
        QCOMPARE(m_dialogSizes, QList<QSize>{QSize(320, 240)});
        QCOMPARE(ZuBTestFolder::read(noticeFile), document);
    } else {
        QCoreApplication::processEvents();
        QVERIFY(m_kit->shown.isEmpty());
        QCOMPARE(ZuBTestFolder::read(noticeFile), QByteArray());
    }
}

void TestNotice::otherClientIgnored()
{
    const QString noticeFile = m_folder->workFile(QStringLiteral("main.qml"));
    // Unlike notices(), this test leaves no file at all, so the mere existence of "main.qml"
    // afterwards would show that the window had accepted the reply.
    QFile::remove(noticeFile);
    FCommand command = ask(0, 0, 0, "1");
    command.AddVar(QStringLiteral("mainQML"), PlainNotice);
    deliver(QStringLiteral("other"), command);
    QCoreApplication::processEvents();
    QVERIFY(m_kit->shown.isEmpty());
    QVERIFY(!QFile::exists(noticeFile));
    // Neither acknowledged for "other" nor for "client".
    QCOMPARE(m_server->connectCount(), 1);
}

void TestNotice::unloadableNoticeShownEmpty()
{
    bool empty = false;
    m_onDialog = [&](QDialog &, QObject *content) {
        auto *view = qobject_cast<ZuBNoticeView *>(content);
        QVERIFY(view);
        QTRY_VERIFY(view->isSettled());
        empty = view->rootObject() == nullptr;
    };
    FCommand command = ask(0, 0, 0, "1");
    // QtQuick 2 has no "Qt 4.7" import, so this document fails to load. The dialog is still
    // expected, with a view that settles without a root object.
    command.AddVar(QStringLiteral("mainQML"), "import Qt 4.7\nRectangle { width: 100; height: 100 }\n");
    deliver(QStringLiteral("client"), command);
    QTRY_COMPARE(m_kit->shown, QStringList{QStringLiteral("ZuBNoticeView")});
    QVERIFY(empty);
}

void TestNotice::noticeReachesNoNetwork()
{
    ZuBTestWebServer web([](const ZuBTestWebServer::Request &) { return ZuBTestWebServer::page("<p>reached</p>"); });
    QVERIFY(web.start());
    const QByteArray base = web.baseUrl().toUtf8();
    // The document reports its own end: "done" turns true once the request has reached DONE, which
    // failed requests reach too, and the picture has gone to Error. Only then does a count of zero
    // requests mean something, because both attempts are over by that time.
    const QByteArray document = "import QtQuick 2.0\n"
                                "Rectangle {\n"
                                "  property bool requestDone: false\n"
                                "  property bool done: requestDone && picture.status === Image.Error\n"
                                "  Image { id: picture; source: \""
                                + base + "/picture.png\" }\n"
                                         "  Component.onCompleted: {\n"
                                         "    var request = new XMLHttpRequest();\n"
                                         "    request.onreadystatechange = function() {\n"
                                         "      if (request.readyState === XMLHttpRequest.DONE) requestDone = true;\n"
                                         "    };\n"
                                         "    request.open(\"GET\", \""
                                + base + "/request\");\n"
                                         "    request.send();\n"
                                         "  }\n"
                                         "}\n";
    bool done = false;
    m_onDialog = [&](QDialog &, QObject *content) {
        auto *view = qobject_cast<ZuBNoticeView *>(content);
        QVERIFY(view);
        QTRY_VERIFY(view->isSettled());
        QVERIFY(view->rootObject());
        QTRY_VERIFY(view->rootObject()->property("done").toBool());
        done = true;
    };
    FCommand command = ask(0, 0, 0, "1");
    command.AddVar(QStringLiteral("mainQML"), document);
    deliver(QStringLiteral("client"), command);
    // "done" is set as the callback's last step, so an earlier failed check or a dialog that never
    // opened cannot pass as a silent network.
    QTRY_VERIFY(done);
    QCOMPARE(web.requests().size(), 0);
}

void TestNotice::sizesBounded_data()
{
    QTest::addColumn<QByteArray>("width");
    QTest::addColumn<QByteArray>("height");
    QTest::addColumn<QSize>("expected");

    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QSize smallest(ZuBNoticeView::MinWidth, ZuBNoticeView::MinHeight);
    QTest::newRow("0 x 0") << QByteArray("0") << QByteArray("0") << smallest;
    QTest::newRow("missing") << QByteArray() << QByteArray() << smallest;
    QTest::newRow("100000 x 100000") << QByteArray("100000") << QByteArray("100000") << screen;
    // The two bounds work on each side separately: a width of -50 is raised to the minimum while a
    // height of 100000 is cut to the available screen height.
    QTest::newRow("negative and huge") << QByteArray("-50") << QByteArray("100000") << QSize(smallest.width(), screen.height());
}

void TestNotice::sizesBounded()
{
    QFETCH(QByteArray, width);
    QFETCH(QByteArray, height);
    QFETCH(QSize, expected);

    FCommand command = ask(0, 0, 0, "1");
    command.AddVar(QStringLiteral("mainQML"), PlainNotice);
    if (!width.isNull())
        command.AddVar(QStringLiteral("widthQML"), width);
    if (!height.isNull())
        command.AddVar(QStringLiteral("heightQML"), height);
    deliver(QStringLiteral("client"), command);
    // Waiting for the size of the list also guarantees an element for first() below.
    QTRY_COMPARE(m_dialogSizes.size(), 1);
    QCOMPARE(m_dialogSizes.first(), expected);
    // Asks the bounding function directly with both sizes zero, which no real screen can produce:
    // the minimum still has to come out.
    QCOMPARE(ZuBNoticeView::boundedSize(QSize(0, 0), QSize(0, 0)), QSize(ZuBNoticeView::MinWidth, ZuBNoticeView::MinHeight));
}

QTEST_MAIN(TestNotice)
#include "tst_zub_notice.moc"
