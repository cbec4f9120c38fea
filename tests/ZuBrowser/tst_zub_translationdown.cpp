#include "CertsWorkDir.h"
#include "ClientTranslater.h"
#include "ZuBTestFolder.h"
#include "ZuBTestWebServer.h"
#include "ZuBWebView.h"
#include "ZuTestLogCapture.h"
#include "ZuTestSupport.h"

#include <QtTest>

#include <memory>

// A page's translation when nothing listens at the translation server's address: the log names
// the address and Ice's reason, and the page is never logged as translated. (The translation
// client is one per process, hence a program of its own.)
class TestZuBTranslationDown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unreachableServerIsNamed();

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

QTEST_MAIN(TestZuBTranslationDown)
#include "tst_zub_translationdown.moc"
