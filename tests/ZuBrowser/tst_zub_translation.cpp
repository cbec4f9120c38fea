#include "CertsWorkDir.h"
#include "ClientTranslater.h"
#include "ServerTranslater.h"
#include "ServerTranslaterListener.h"
#include "ZuBTestFolder.h"
#include "ZuBTestWebServer.h"
#include "ZuBWebView.h"
#include "ZuWebPage.h"

#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <memory>

namespace {

// The translation service of the test: every text in brackets.
class BracketListener : public ServerTranslaterListener
{
public:
    bool TranslateWord(const QString &text, QString &translation) override
    {
        translation = QLatin1Char('[') + text + QLatin1Char(']');
        return true;
    }
};

const QByteArray Page = "<html><head><title>Shop</title></head><body>"
                        "<div id=\"d\">Welcome <p id=\"p\">Hello <b>world</b>!</p> friends</div>"
                        "<ul><li id=\"l\">one <a href=\"/x\">link</a> &gt; two</li></ul>"
                        "<form><input id=\"i\"><textarea id=\"t\">note</textarea></form>"
                        "</body></html>";

} // namespace

// The page's road through the real translation client and the suite's translation server on
// loopback: the texts a load collects come back translated, show when the switch is turned on,
// and switching back restores the page's markup exactly.
class TestZuBTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageTranslatedAndRestored();

private:
    std::unique_ptr<ZuBTestFolder> m_folder;
    std::unique_ptr<CertsWorkDir> m_certs;
    std::unique_ptr<ServerTranslater> m_service;
    std::unique_ptr<ZuBTestWebServer> m_pages;
};

void TestZuBTranslation::initTestCase()
{
    qunsetenv("http_proxy");
    // The old folder goes first: it puts back the working folder it found, which must not undo
    // the new one.
    m_folder.reset();
    m_folder = std::make_unique<ZuBTestFolder>();
    m_certs = std::make_unique<CertsWorkDir>();
    QVERIFY2(m_certs->isValid(), qPrintable(m_certs->error()));
    m_service = std::make_unique<ServerTranslater>("127.0.0.1", 0, 0, 0, new BracketListener);
    QVERIFY(m_service->isServing());
    ClientTranslater::instance().init("127.0.0.1", m_service->boundPort(TranslaterServer::Tcp),
                                      m_service->boundPort(TranslaterServer::Tcp),
                                      m_service->boundPort(TranslaterServer::Ssl), 5000);
    m_pages = std::make_unique<ZuBTestWebServer>([](const ZuBTestWebServer::Request &) {
        return ZuBTestWebServer::page(Page);
    });
    QVERIFY(m_pages->start());
}

void TestZuBTranslation::cleanupTestCase()
{
    ClientTranslater::instance().end();
    m_service.reset();
    m_certs.reset();
    m_folder.reset();
}

void TestZuBTranslation::pageTranslatedAndRestored()
{
    ZuBWebView view(nullptr, nullptr);
    QStringList told;
    view.setErrorReporter([&told](const QString &message) { told << message; });
    QSignalSpy ended(&view, qOverload<ZuBWebView *>(&ZuBWebView::endLoad));
    view.openUrl(QUrl(m_pages->baseUrl() + "/shop"));
    QVERIFY(ended.wait(10000));
    QWebFrame *frame = view.webPage()->mainFrame();
    const QWebElement body = frame->findFirstElement(QStringLiteral("body"));
    const QString original = body.toOuterXml();
    frame->evaluateJavaScript(QStringLiteral("document.getElementById('i').value = 'typed'"));

    // The answer is stored; with the switch off the page stays as it is.
    QTRY_VERIFY_WITH_TIMEOUT(!view.pageTranslater().elements().isEmpty()
                                 && !view.pageTranslater().elements().first()->translatedText.isEmpty(),
                             10000);
    QCOMPARE(body.toOuterXml(), original);

    QSignalSpy colour(&view, &ZuBWebView::colorNeedChange);
    view.toggleTranslation();
    auto text = [&](const char *id) {
        return frame->evaluateJavaScript(QStringLiteral("document.getElementById('%1').textContent").arg(id)).toString();
    };
    QCOMPARE(text("p"), QStringLiteral("[Hello ][world]!"));
    QCOMPARE(text("d"), QStringLiteral("[Welcome ][Hello ][world]![ friends]"));
    // The service is sent "one #&!*!&# > two": the reference is not translated as a word.
    QCOMPARE(text("l"), QStringLiteral("[one ][link] >[ two]"));
    QCOMPARE(frame->title(), QStringLiteral("[Shop]"));
    QCOMPARE(text("t"), QStringLiteral("note")); // a text area keeps what its form posts
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.getElementById('i').value")).toString(),
             QStringLiteral("typed"));
    QCOMPARE(view.translatedShare(), 1.0);
    QVERIFY(colour.count() > 0);

    view.toggleTranslation();
    QCOMPARE(body.toOuterXml(), original);
    QCOMPARE(view.translatedShare(), 0.0);
    // And on again, from the stored answers.
    view.toggleTranslation();
    QCOMPARE(text("p"), QStringLiteral("[Hello ][world]!"));
    view.toggleTranslation();
    QCOMPARE(body.toOuterXml(), original);
    // A translated page is no failure to tell of.
    QCOMPARE(told, QStringList());
}

QTEST_MAIN(TestZuBTranslation)
#include "tst_zub_translation.moc"
