#include "CertsWorkDir.h"
#include "ClientTranslater.h"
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
// the translation on is told that the page could not be translated. (The translation client is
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
    QTest::addColumn<QString>("turnedOn"); // "never", or before or after the failed answer came
    QTest::addColumn<bool>("ownBox");      // the view's own box instead of a reporter
    QTest::addColumn<QStringList>("told");
    const QString failed = QStringLiteral("翻译失败：翻译服务器没有回答或没有给出译文，本页未能翻译。");
    QTest::newRow("translation left off: only the log") << "never" << false << QStringList();
    QTest::newRow("on before the answer") << "before" << false << QStringList{failed};
    QTest::newRow("on after the answer") << "after" << false << QStringList{failed};
    QTest::newRow("on after the answer, the view's own box") << "after" << true << QStringList{failed};
}

// The load's own request fails (the switch is off then); the user is told once the translation
// is on and nothing came back translated, whichever came first. The box does not wait for an
// answer: the failed answer arrives while the user may be doing anything else.
void TestZuBTranslationDown::userIsTold()
{
    QFETCH(QString, turnedOn);
    QFETCH(bool, ownBox);
    QFETCH(QStringList, told);
    ZuBWebView view(nullptr, nullptr);
    QStringList reported;
    if (!ownBox)
        view.setErrorReporter([&reported](const QString &message) { reported << message; });
    QSignalSpy ended(&view, qOverload<ZuBWebView *>(&ZuBWebView::endLoad));
    view.openUrl(QUrl(m_pages->baseUrl() + "/shop"));
    QVERIFY(ended.wait(10000));
    auto answered = [&view] {
        const QList<ZuBPageTranslater::ElementPtr> elements = view.pageTranslater().elements();
        for (const ZuBPageTranslater::ElementPtr &element : elements) {
            if (element->translatedText.isEmpty())
                return false;
        }
        return !elements.isEmpty();
    };
    if (turnedOn == QLatin1String("before"))
        view.toggleTranslation();
    QTRY_VERIFY_WITH_TIMEOUT(answered(), 60000);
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
    // The page stays as it was, whatever the switch says.
    QWebFrame *frame = view.webPage()->mainFrame();
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.body.textContent")).toString(),
             QStringLiteral("こんにちは送料無料"));
}

QTEST_MAIN(TestZuBTranslationDown)
#include "tst_zub_translationdown.moc"
