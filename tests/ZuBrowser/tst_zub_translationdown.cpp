#include "CertsWorkDir.h"
#include "ClientTranslater.h"
#include "ServerTranslater.h"
#include "TestTranslaterListener.h"
#include "ZuBTestFolder.h"
#include "ZuBTestWebServer.h"
#include "ZuBWebView.h"
#include "ZuWebPage.h"
#include "ZuTestLogCapture.h"
#include "ZuTestSupport.h"

#include <QMessageBox>
#include <QWebFrame>
#include <QtTest>

#include <memory>

// A page's translation when nothing listens at the translation server's address: the log names
// the address and Ice's reason, the page is never logged as translated, and a user who turned
// the translation on is told that the page could not be translated, and why. A server that
// answers at that address without a translation is no such failure. (The translation client is
// one per process, hence a program of its own.)
class TestZuBTranslationDown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unreachableServerIsNamed();
    void userIsTold_data();
    void userIsTold();

private:
    std::unique_ptr<ZuBTestFolder> m_folder;
    std::unique_ptr<CertsWorkDir> m_certs;
    std::unique_ptr<ZuBTestWebServer> m_pages;
    long m_tcpPort = 0;
    long m_sslPort = 0;
};

void TestZuBTranslationDown::initTestCase()
{
    qunsetenv("http_proxy");
    m_folder = std::make_unique<ZuBTestFolder>();
    m_certs = std::make_unique<CertsWorkDir>();
    QVERIFY2(m_certs->isValid(), qPrintable(m_certs->error()));
    m_tcpPort = zutest::FreePort();
    m_sslPort = zutest::FreePort();
    ClientTranslater::instance().init("127.0.0.1", m_tcpPort, m_tcpPort, m_sslPort, 2000);
    m_pages = std::make_unique<ZuBTestWebServer>([](const ZuBTestWebServer::Request &) {
        return ZuBTestWebServer::page("<html><body><p>こんにちは</p><p>送料無料</p></body></html>");
    });
    QVERIFY(m_pages->start());
}

void TestZuBTranslationDown::cleanupTestCase()
{
    ClientTranslater::instance().end();
    m_pages.reset();
    m_certs.reset();
    m_folder.reset();
}

void TestZuBTranslationDown::unreachableServerIsNamed()
{
    zutest::ZuTestLogCapture log;
    ZuBWebView view(nullptr, nullptr);
    QSignalSpy ended(&view, qOverload<ZuBWebView *>(&ZuBWebView::endLoad));
    view.openUrl(QUrl(m_pages->baseUrl() + "/shop"));
    QVERIFY(ended.wait(10000));

    // The job's end: a line that it failed, or (wrongly) that it finished.
    const QString address = QStringLiteral("127.0.0.1 (tcp %1, ssl %2)").arg(m_tcpPort).arg(m_sslPort);
    auto all = [&log] {
        QStringList lines;
        for (const zutest::ZuTestLogCapture::Entry &entry : log.entries())
            lines << entry.message;
        return lines;
    };
    auto jobEnded = [&] {
        const QStringList lines = all();
        return !lines.filter(QStringLiteral("翻译完毕")).isEmpty() || !lines.filter(QStringLiteral("翻译失败")).isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(jobEnded(), 60000);
    const QStringList lines = all();
    QVERIFY2(lines.filter(QStringLiteral("翻译完毕")).isEmpty(), qPrintable(lines.join('\n')));

    const QStringList failed = log.messages(zulog::KindError).filter(QStringLiteral("翻译失败"));
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().startsWith(QStringLiteral("翻译失败：翻译服务器%1没有回答，").arg(address)),
             qPrintable(failed.first()));
    QVERIFY2(failed.first().contains(QStringLiteral("ConnectionRefusedException: connection refused")),
             qPrintable(failed.first()));
    // Each failed call names the server too, never as a fault of the set-up.
    const QStringList calls = log.messages(zulog::KindTrace).filter(QStringLiteral("调用失败"));
    QVERIFY2(!calls.isEmpty(), qPrintable(lines.join('\n')));
    for (const QString &call : calls)
        QVERIFY2(call.startsWith(QStringLiteral("翻译服务器%1调用失败：::Ice::").arg(address)), qPrintable(call));
    QVERIFY(lines.filter(QStringLiteral("初始化异常")).isEmpty());
    // The page stays as it was.
    QCOMPARE(view.translatedShare(), 0.0);
}

void TestZuBTranslationDown::userIsTold_data()
{
    QTest::addColumn<bool>("reached");     // a server at the address, knowing none of the page's words
    QTest::addColumn<QString>("turnedOn"); // "never", or before or after the answer came
    QTest::addColumn<bool>("ownBox");      // the view's own box instead of a reporter
    QTest::addColumn<QStringList>("told");
    const QString failed = QStringLiteral("翻译失败：翻译服务器127.0.0.1:%1没有回答（连接被拒绝），本页未能翻译。").arg(m_sslPort);
    QTest::newRow("translation left off: only the log") << false << "never" << false << QStringList();
    QTest::newRow("on before the answer") << false << "before" << false << QStringList{failed};
    QTest::newRow("on after the answer") << false << "after" << false << QStringList{failed};
    QTest::newRow("on after the answer, the view's own box") << false << "after" << true << QStringList{failed};
    // A page the server has no words for (one already in Chinese, say) is no failure.
    QTest::newRow("reached, nothing translated, on before the answer") << true << "before" << false << QStringList();
    QTest::newRow("reached, nothing translated, on after the answer") << true << "after" << false << QStringList();
}

// The load's own request fails (the switch is off then); the user is told why once the
// translation is on, whichever came first, the request's end or the switch. The box does not
// wait for an answer: the failed answer arrives while the user may be doing anything else.
void TestZuBTranslationDown::userIsTold()
{
    QFETCH(bool, reached);
    QFETCH(QString, turnedOn);
    QFETCH(bool, ownBox);
    QFETCH(QStringList, told);
    auto script = std::make_shared<TestTranslaterListener::Script>(); // no dictionary, no prefix
    std::unique_ptr<ServerTranslater> server;
    if (reached) {
        server = std::make_unique<ServerTranslater>("127.0.0.1", m_tcpPort, m_tcpPort, m_sslPort,
                                                    new TestTranslaterListener(script));
        QVERIFY(server->isServing());
    }
    zutest::ZuTestLogCapture log;
    ZuBWebView view(nullptr, nullptr);
    QStringList reported;
    if (!ownBox)
        view.setErrorReporter([&reported](const QString &message) { reported << message; });
    QSignalSpy ended(&view, qOverload<ZuBWebView *>(&ZuBWebView::endLoad));
    view.openUrl(QUrl(m_pages->baseUrl() + "/shop"));
    QVERIFY(ended.wait(10000));
    if (turnedOn == QLatin1String("before"))
        view.toggleTranslation();
    // The request's end is logged after all it had to say was sent: deliver that, then look.
    auto jobEnded = [&log] {
        for (const zutest::ZuTestLogCapture::Entry &entry : log.entries()) {
            if (entry.message.startsWith(QStringLiteral("翻译完毕")) || entry.message.startsWith(QStringLiteral("翻译失败")))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(jobEnded(), 60000);
    QCoreApplication::sendPostedEvents();
    QVERIFY(!view.pageTranslater().elements().isEmpty());
    for (const ZuBPageTranslater::ElementPtr &element : view.pageTranslater().elements())
        QVERIFY(!element->translatedText.isEmpty());
    if (turnedOn == QLatin1String("after"))
        view.toggleTranslation();

    if (ownBox) {
        auto shownBoxes = [&view] {
            QStringList texts;
            for (const QMessageBox *box : view.findChildren<QMessageBox *>()) {
                if (box->isVisible())
                    texts << box->text();
            }
            return texts;
        };
        QTRY_COMPARE(shownBoxes(), told);
        QVERIFY(!QApplication::activeModalWidget());
    } else {
        QTRY_COMPARE(reported, told);
    }
    QCOMPARE(view.isTranslationOn(), turnedOn != QLatin1String("never"));
    QCOMPARE(script->asked().isEmpty(), !reached);
    // The page stays as it was, whatever the switch says.
    QWebFrame *frame = view.webPage()->mainFrame();
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.body.textContent")).toString(),
             QStringLiteral("こんにちは送料無料"));
}

QTEST_MAIN(TestZuBTranslationDown)
#include "tst_zub_translationdown.moc"
